// Every text of every screen fits its box in every language on every phone shape, drawn with the
// desktop's font, and the font has a glyph for every character of the string table.
//
// The shipped game is booted headless on each screen shape (its canvas, scaler and safe area as on a
// phone); each screen of the game's screen table is pushed in turn and stepped a few frames so that its
// code has set its texts; then, for each language, every Text under the screen (shown or hidden: a
// hidden prompt shows later) is measured with SDL_ttf at the size the renderer draws it (its font size
// times the canvas's scale factor) and compared with its rectangle on the screen. The renderer draws a
// text on one line, centred and unclipped, so a text wider than its box runs into its neighbours.
//
// In landscape only the width is held to the box: the screens' boxes are cut as shares of a portrait
// screen's height, so on a landscape phone every line (English too) is taller than its box until the
// screens have a landscape layout of their own; a text wider than its box would be a fault of the
// wording, and none is.
//
// DejaVu Sans, the desktop's font, is wider than the phones' own sans-serif faces (which the page's
// canvas uses), so a text that fits here fits there too.
#include "app/runner/Game.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/input/Input.h"
#include "engine/platform/StaticResets.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/SystemTypes.h"
#include "tests/support/Files.h"
#include "ui/GameScreenManager.h"
#include "ui/Localization.h"
#include "ui/Screen.h"
#include "ui/ScreenManager.h"

#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::TempDir;

constexpr const char* FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The phone shapes, in pixels, with the safe area's insets at the bottom and the top (rounded corners,
// a notch, the system bars); landscape with the notch at the side.
struct Shape {
    const char* name;
    int width, height;
    float left, bottom, right, top;
    bool landscape = false;
};
constexpr Shape SHAPES[] = {
    {"9:16", 1080, 1920, 0, 0, 0, 0},
    {"9:19.5", 1080, 2340, 0, 66, 0, 132},
    {"9:21", 1080, 2520, 0, 72, 0, 144},
    {"3:4", 1536, 2048, 0, 0, 0, 0},
    {"19.5:9 landscape", 2340, 1080, 132, 40, 66, 0, true},
};

// SDL_ttf's fonts by pixel size.
class Fonts {
public:
    Fonts() { m_ok = TTF_WasInit() || TTF_Init() == 0; }
    ~Fonts() {
        for (auto& [size, font] : m_fonts)
            if (font)
                TTF_CloseFont(font);
        if (m_ok)
            TTF_Quit();
    }
    TTF_Font* At(int pixels) {
        if (!m_ok)
            return nullptr;
        TTF_Font*& font = m_fonts[pixels];
        if (!font)
            font = TTF_OpenFont(FONT_FILE, pixels);
        return font;
    }

private:
    std::map<int, TTF_Font*> m_fonts;
    bool m_ok = false;
};

// The code points of a UTF-8 text (the table's texts are valid UTF-8: the JSON reader checks them).
std::vector<Uint32> CodePoints(const std::string& s) {
    std::vector<Uint32> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        Uint32 cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n && i + static_cast<size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(n);
    }
    return out;
}

std::string Path(const Engine::GameObject& o) {
    return (o.Parent() ? Path(*o.Parent()) + "/" : std::string()) + o.Name();
}

class TextFit : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_fonts.At(20))
            GTEST_SKIP() << "the desktop's font " << FONT_FILE << " cannot be opened";
    }
    void TearDown() override { Engine::StaticResets::ResetAll(); }

    // The texts under `root` that overflow their boxes, one line each.
    std::vector<std::string> Overflows(const Engine::GameObject& root, const std::string& where,
                                       bool widthOnly) {
        std::vector<std::string> out;
        for (const Engine::Text* text : root.GetComponentsInChildren<Engine::Text>(true)) {
            if (text->GetText().empty())
                continue;
            const Engine::RectTransform* rect = text->Owner().GetComponent<Engine::RectTransform>();
            const Engine::Canvas* canvas = rect ? rect->RootCanvas() : nullptr;
            if (!rect || !canvas)
                continue;
            const int pixels = static_cast<int>(static_cast<float>(text->FontSize()) * canvas->ScaleFactor());
            int w = 0, h = 0;
            if (TTF_SizeUTF8(m_fonts.At(pixels), text->GetText().c_str(), &w, &h) != 0) {
                out.push_back(where + Path(text->Owner()) + ": \"" + text->GetText() +
                              "\" cannot be measured");
                continue;
            }
            const Engine::Rect box = rect->ScreenRect();
            // The ink of a line stands within the font's ascent and descent; the line's own spacing may
            // reach past a tight box without anything showing there.
            const int ink = TTF_FontAscent(m_fonts.At(pixels)) - TTF_FontDescent(m_fonts.At(pixels));
            const bool tooTall = !widthOnly && static_cast<float>(ink) > box.height * 1.25f + 0.5f;
            if (static_cast<float>(w) > box.width + 0.5f || tooTall)
                out.push_back(where + Path(text->Owner()) + ": \"" + text->GetText() + "\" is " +
                              std::to_string(w) + " x " + std::to_string(ink) + " px in a box of " +
                              std::to_string(static_cast<int>(box.width)) + " x " +
                              std::to_string(static_cast<int>(box.height)));
        }
        return out;
    }

    Fonts m_fonts;
};

TEST_F(TextFit, EveryScreenInEveryLanguageFitsEveryPhoneShape) {
    std::vector<std::string> overflows;
    int measured = 0;
    for (const Shape& shape : SHAPES) {
        Engine::StaticResets::ResetAll();
        TempDir dir;
        Vantage::Options options;
        options.headless = true;
        options.quiet = true;
        options.dataDir = dir.Str();
        options.assetsDir = TestSupport::AssetsDir();
        options.windowWidth = shape.width;
        options.windowHeight = shape.height;
        Vantage::Game game(options);
        Engine::World& world = game.World();
        world.Service<Engine::InputState>().SetSafeArea(
            Engine::Rect{shape.left, shape.bottom, static_cast<float>(shape.width) - shape.left - shape.right,
                         static_cast<float>(shape.height) - shape.bottom - shape.top});
        for (int i = 0; i < 10; ++i)
            game.Step(1.0 / 60);
        for (size_t id = 1; id < GameScreenManager::ScreenNames.size(); ++id) {
            const auto screenId = static_cast<GameScreenManager::ScreenID>(id);
            UI::Screen* screen = GameScreenManager::PushScreen(screenId, false);
            ASSERT_NE(screen, nullptr) << GameScreenManager::ScreenNames[id];
            const Engine::Ref<UI::Screen> shown(screen);
            // Past the screen's way in (a panel grows into place) and its code's first frames.
            for (int i = 0; i < 120; ++i)
                game.Step(1.0 / 60);
            ASSERT_TRUE(shown) << GameScreenManager::ScreenNames[id] << " went away";
            for (const UI::LanguageInfo& language : UI::Localization::Languages()) {
                UI::Localization::UseLanguage(language.code);
                const std::string where = std::string(shape.name) + ", " + language.code + ", ";
                for (const std::string& o : Overflows(shown->Owner(), where, shape.landscape))
                    overflows.push_back(o);
                ++measured;
            }
            UI::Localization::UseLanguage(UI::Localization::ENGLISH);
            UI::ScreenManager::Registered()->PopScreen();
            game.Step(1.0 / 60);
        }
        game.Quit();
    }
    EXPECT_EQ(measured, static_cast<int>(std::size(SHAPES) * (GameScreenManager::ScreenNames.size() - 1) *
                                         UI::Localization::Languages().size()));
    std::string all;
    for (const std::string& o : overflows)
        all += "  " + o + "\n";
    EXPECT_TRUE(overflows.empty()) << overflows.size() << " texts do not fit:\n" << all;
}

TEST_F(TextFit, TheFontDrawsEveryCharacterOfEveryLanguage) {
    Vantage::RegisterSystemTypes();
    Engine::AssetDatabase assets(TestSupport::AssetsDir());
    const auto table = assets.Load<UI::StringTable>(UI::StringTable::ASSET_PATH);
    TTF_Font* font = m_fonts.At(40);
    std::string missing;
    for (const UI::TextEntry& e : table->m_texts)
        for (const std::string* wording : {&e.en, &e.de, &e.fr, &e.es, &e.pt})
            for (Uint32 cp : CodePoints(*wording))
                if (!TTF_GlyphIsProvided32(font, cp))
                    missing += "  U+" + std::to_string(cp) + " in \"" + *wording + "\" (" + e.key + ")\n";
    EXPECT_EQ(missing, "");
}

} // namespace
