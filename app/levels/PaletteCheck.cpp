/*
 * Finds colours that are too alike and describes each pair in a line of text. Problems drives the
 * work: it shades each cube colour with LitFaces, measures lightness against the backdrops with
 * Contrast, and measures colour distance with DeltaE2000 after Simulate has altered both colours.
 * The measurements decode sRGB to linear light first, while the shading scales the sRGB channels
 * as they are. Nothing is kept between calls, so the functions can be called in any order.
 */
#include "app/levels/PaletteCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace PaletteCheck {

namespace {

using Vec = std::array<double, 3>;

// Decodes one sRGB channel to linear light, for example 0.5 to about 0.214. Near black the curve
// is a straight line, and input outside 0 to 1 is clamped first.
double ToLinear(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
// The inverse of ToLinear. The clamp matters for Simulate, whose matrices can leave the range:
// pure green under PROTAN gives a red of 1.052583, which becomes 1.
double ToSrgb(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}
Vec Linear(const Engine::Rgba& c) {
    return {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)};
}

// Goes from linear RGB through XYZ to CIELAB. Dividing x and z by the D65 white (y's is 1) makes
// white come out as L 100 with a and b at about 0.
Vec Lab(const Engine::Rgba& c) {
    const Vec l = Linear(c);
    const double x = (0.4124564 * l[0] + 0.3575761 * l[1] + 0.1804375 * l[2]) / 0.95047;
    const double y = 0.2126729 * l[0] + 0.7151522 * l[1] + 0.0721750 * l[2];
    const double z = (0.0193339 * l[0] + 0.1191920 * l[1] + 0.9503041 * l[2]) / 1.08883;
    // The cube root and the line meet at 6/29 when t is 216/24389. The line keeps the slope finite
    // near black, and f(0) = 16/116 makes L exactly 0 there.
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

std::string Fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

const char* VisionName(Vision v) {
    switch (v) {
    case Vision::Protanopia:
        return "protanopia";
    case Vision::Deuteranopia:
        return "deuteranopia";
    case Vision::Tritanopia:
        return "tritanopia";
    default:
        return "normal vision";
    }
}

} // namespace

float Luminance(const Engine::Rgba& c) {
    const Vec l = Linear(c);
    return static_cast<float>(0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2]);
}

// The order of the two colours does not matter. The 0.05 keeps the divisor above zero, so white on
// black gives 1.05 / 0.05 = 21.
float Contrast(const Engine::Rgba& a, const Engine::Rgba& b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Engine::Rgba Simulate(const Engine::Rgba& c, Vision vision) {
    static constexpr double PROTAN[9] = {0.152286, 1.052583,  -0.204868, 0.114503, 0.786281,
                                         0.099216, -0.003882, -0.048116, 1.051998};
    static constexpr double DEUTAN[9] = {0.367322, 0.860646,  -0.227968, 0.280085, 0.672501,
                                         0.047413, -0.011820, 0.042940,  0.968881};
    static constexpr double TRITAN[9] = {1.255528, -0.076749, -0.178779, -0.078411, 0.930809,
                                         0.147602, 0.004733,  0.691367,  0.303900};
    // Each matrix row sums to about 1, so greys stay grey. Normal vision has no matrix and returns
    // the colour untouched, without clamping or a round trip through linear light.
    const double* m = vision == Vision::Protanopia     ? PROTAN
                      : vision == Vision::Deuteranopia ? DEUTAN
                      : vision == Vision::Tritanopia   ? TRITAN
                                                       : nullptr;
    if (!m)
        return c;
    const Vec l = Linear(c);
    auto row = [&](int i) { return ToSrgb(m[3 * i] * l[0] + m[3 * i + 1] * l[1] + m[3 * i + 2] * l[2]); };
    return Engine::Rgba{static_cast<float>(row(0)), static_cast<float>(row(1)), static_cast<float>(row(2)),
                        c.a};
}

float DeltaE2000(const Engine::Rgba& a, const Engine::Rgba& b) {
    // Sharma, Wu and Dalal's formulation.
    constexpr double PI = 3.14159265358979323846;
    const Vec p = Lab(a), q = Lab(b);
    const double c1 = std::hypot(p[1], p[2]), c2 = std::hypot(q[1], q[2]);
    const double cm = (c1 + c2) / 2, cm7 = std::pow(cm, 7);
    // Stretches the a axis for colours near grey: g is 0.5 at zero chroma, about 0.15 at a mean
    // chroma of 25, and fades to 0 for vivid colours.
    const double g = 0.5 * (1 - std::sqrt(cm7 / (cm7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p[1], a2 = (1 + g) * q[1];
    const double C1 = std::hypot(a1, p[2]), C2 = std::hypot(a2, q[2]);
    auto hue = [&](double x, double y) {
        if (x == 0 && y == 0)
            return 0.0;
        const double h = std::atan2(y, x) * 180 / PI;
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(a1, p[2]), h2 = hue(a2, q[2]);
    const double dL = q[0] - p[0], dC = C2 - C1;
    double dh = 0;
    // Takes the short way round the hue circle: from 350 to 10 degrees is -340, which becomes 20.
    // A grey has no hue, so the difference stays 0.
    if (C1 * C2 != 0) {
        dh = h2 - h1;
        if (dh > 180)
            dh -= 360;
        else if (dh < -180)
            dh += 360;
    }
    const double dH = 2 * std::sqrt(C1 * C2) * std::sin(dh / 2 * PI / 180);
    const double Lm = (p[0] + q[0]) / 2, Cm = (C1 + C2) / 2;
    // With a grey in the pair its hue is 0, so the sum is already the other colour's hue.
    // Otherwise the mean must lie on the short arc: 340 and 10 give (350 + 360) / 2 = 355, not
    // 175.
    double hm = h1 + h2;
    if (C1 * C2 != 0) {
        if (std::abs(h1 - h2) <= 180)
            hm = (h1 + h2) / 2;
        else
            hm = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos((hm - 30) * PI / 180) + 0.24 * std::cos(2 * hm * PI / 180) +
                     0.32 * std::cos((3 * hm + 6) * PI / 180) - 0.20 * std::cos((4 * hm - 63) * PI / 180);
    const double dTheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
    const double Cm7 = std::pow(Cm, 7);
    const double rc = 2 * std::sqrt(Cm7 / (Cm7 + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(Lm - 50, 2) / std::sqrt(20 + std::pow(Lm - 50, 2));
    const double sc = 1 + 0.045 * Cm, sh = 1 + 0.015 * Cm * t;
    // Couples the chroma and hue differences for saturated blues. dTheta peaks at a mean hue of
    // 275 degrees and soon fades away from it.
    const double rt = -std::sin(2 * dTheta * PI / 180) * rc;
    return static_cast<float>(std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) +
                                        rt * (dC / sc) * (dH / sh)));
}

std::vector<Engine::Rgba> LitFaces(const Engine::Rgba& c) {
    // The lit shader: a key light from above-front and a fill from the side.
    auto norm = [](Vec v) {
        const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        return Vec{v[0] / n, v[1] / n, v[2] / n};
    };
    const Vec key = norm({-0.3, 1.0, -0.6}), fill = norm({1.0, 0.2, -0.3});
    // Problems reads this order by index: 0 is the top, 1 and 2 are the two visible sides.
    // Reordering the normals would change which faces are judged.
    const Vec normals[5] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 0, 1}};
    std::vector<Engine::Rgba> out;
    for (const Vec& n : normals) {
        const double k = std::max(0.0, n[0] * key[0] + n[1] * key[1] + n[2] * key[2]);
        const double f = std::max(0.0, n[0] * fill[0] + n[1] * fill[1] + n[2] * fill[2]);
        // Ambient light plus two cosines that are 0 for faces turned away. The top gets about 0.45
        // + 0.374 + 0.038 = 0.86, and the +z face only the ambient 0.45.
        const float light = static_cast<float>(0.45 + 0.45 * k + 0.2 * f);
        out.push_back(Engine::Rgba{std::min(c.r * light, 1.0f), std::min(c.g * light, 1.0f),
                                   std::min(c.b * light, 1.0f), c.a});
    }
    return out;
}

std::vector<std::string> Problems(const std::vector<NamedColour>& backdrops,
                                  const std::vector<NamedColour>& cubes) {
    std::vector<std::string> out;
    constexpr Vision KINDS[] = {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia};
    for (const NamedColour& cube : cubes) {
        const std::vector<Engine::Rgba> faces = LitFaces(cube.colour);
        // The three faces seen along the view diagonal at rest: the top and two sides.
        const Engine::Rgba mean{(faces[0].r + faces[1].r + faces[2].r) / 3,
                                (faces[0].g + faces[1].g + faces[2].g) / 3,
                                (faces[0].b + faces[1].b + faces[2].b) / 3, 1};
        for (const NamedColour& back : backdrops) {
            // Both the top face and the average of the visible faces must pass, so the lower ratio
            // decides and is the one reported.
            const float top = Contrast(faces[0], back.colour), whole = Contrast(mean, back.colour);
            if (std::min(top, whole) < MIN_CONTRAST)
                out.push_back(back.name + ": " + cube.name + " against the backdrop " +
                              Fixed(std::min(top, whole), 1) + " : 1 (at least " + Fixed(MIN_CONTRAST, 0) +
                              " : 1)");
            for (Vision v : KINDS) {
                const float d = DeltaE2000(Simulate(faces[0], v), Simulate(back.colour, v));
                if (d < MIN_DELTA_E)
                    out.push_back(back.name + ": " + cube.name + " and the backdrop differ by " +
                                  Fixed(d, 1) + " under " + VisionName(v) + " (CIEDE2000, at least " +
                                  Fixed(MIN_DELTA_E, 0) + ")");
            }
        }
    }
    // Starting j after i visits each pair once and never compares a cube with itself. Two entries
    // of the same colour differ by 0 and give four lines, one per kind of vision.
    for (size_t i = 0; i < cubes.size(); ++i)
        for (size_t j = i + 1; j < cubes.size(); ++j)
            for (Vision v : KINDS) {
                const float d = DeltaE2000(Simulate(LitFaces(cubes[i].colour)[0], v),
                                           Simulate(LitFaces(cubes[j].colour)[0], v));
                if (d < MIN_DELTA_E)
                    out.push_back(cubes[i].name + " and " + cubes[j].name + " differ by " + Fixed(d, 1) +
                                  " under " + VisionName(v) + " (CIEDE2000, at least " +
                                  Fixed(MIN_DELTA_E, 0) + ")");
            }
    return out;
}

} // namespace PaletteCheck
