/*
 * Builds puzzle levels in which a walkway of cubes looks joined up only when its rotator stands at
 * a stage's target yaw. Generate checks the parameters and repeats TryLayout, which draws each
 * stage's walk on a lattice of screen positions, gives its cells random depths along the view and
 * tests the result with WalkwayWhole. SceneDocument turns the accepted layout into numbered
 * objects, FormatScene prints them, and WriteScenes runs that chain for each level. All attempts
 * for a level share one random generator, so adding, dropping or reordering a random draw changes
 * the levels a seed produces.
 */
#include "tools/levelgen/LevelGen.h"

#include "engine/assets/Json.h"
#include "engine/math/Quat.h"
#include "puzzle/Walkway.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>

namespace LevelGen {

using Engine::Json;
using Engine::Quat;
using Engine::Vec3;

// The names end up in the scene's m_type field. The switch has no default, so a compiler that
// checks enum switches can point at a kind without a name, and a value cast from outside the enum
// reaches the throw.
const char* CubeKindName(CubeKind kind) {
    switch (kind) {
    case CubeKind::BASIC:
        return "BASIC";
    case CubeKind::GOAL:
        return "GOAL";
    case CubeKind::JOIN:
        return "JOIN";
    case CubeKind::TOP:
        return "TOP";
    case CubeKind::START:
        return "START";
    case CubeKind::CORNER:
        return "CORNER";
    case CubeKind::CORNER_MIRROR:
        return "CORNER_MIRROR";
    case CubeKind::OPPOSITE:
        return "OPPOSITE";
    }
    throw std::invalid_argument("CubeKindName: unknown kind " + std::to_string(static_cast<int>(kind)));
}

namespace {

// ---- Geometry ----

struct View {
    Vec3 right, up, forward;
};

// Computed on first use and then kept, so the three axes are the same for the generator, the
// checks and the scene's framing.
const View& CameraView() {
    static const View view = [] {
        const Quat q = Quat::Euler(CAMERA_PITCH, CAMERA_YAW, 0);
        return View{q * Vec3::Right(), q * Vec3::Up(), q * Vec3::Forward()};
    }();
    return view;
}

// Depth along the view's forward axis is dropped, so two points that differ only along it get the
// same result. The whole illusion rests on this. Results are relative to the world origin and not
// to the camera's position.
Engine::Vec2 Project(const Vec3& world) {
    const View& v = CameraView();
    return {Vec3::Dot(world, v.right), Vec3::Dot(world, v.up)};
}

// The view diagonal in the rotator's local space at a yaw target, as a whole grid vector (+-1 each).
Int3 LocalDiagonal(float yaw) {
    // The inverse yaw carries the fixed world view direction into the turned rotator's space,
    // where the cubes have whole coordinates.
    const Vec3 local = Quat::Euler(0, yaw, 0).Inverse() * CameraView().forward;
    // A unit diagonal has components of about +-0.577, and the square root of 3 scales them to
    // +-1. Rounding then removes the float noise.
    const Vec3 d = local * std::sqrt(3.0f);
    const Int3 r{static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.y)),
                 static_cast<int>(std::lround(d.z))};
    // The y of -1 is relied on elsewhere: pushing a cell by m puts its grid point at height -m,
    // and the junctions use that to find their own push.
    if (!Walkway::IsGridDiagonal(local) || r.y != -1)
        throw std::invalid_argument("LevelGen: yaw " + std::to_string(yaw) +
                                    " does not map the view onto a grid diagonal");
    return r;
}

// ---- The screen lattice of one stage ----
// Cells (a, b) stand for the local grid points (a, 0, b) + m * delta for every whole m. Six neighbours:
// +-x, +-z and +-y, where +y is the class of (0, 1, 0), that is (delta.x, delta.z).

struct Cell {
    int a = 0, b = 0;
    constexpr Cell operator+(const Cell& o) const { return {a + o.a, b + o.b}; }
    constexpr Cell operator-(const Cell& o) const { return {a - o.a, b - o.b}; }
    constexpr Cell operator*(int s) const { return {a * s, b * s}; }
    constexpr bool operator==(const Cell&) const = default;
    // The ordering has no geometric meaning. It lets cells be keys of the sets and maps below.
    constexpr auto operator<=>(const Cell&) const = default;
};

// These two are indices into Lattice::dirs, as are 0 to 3 for +x, -x, +z and -z. KindOf and
// RotationOf depend on the same numbering.
constexpr int DIR_UP = 4;   // screen up: (0, 1, 0)
constexpr int DIR_DOWN = 5; // screen down

// One lattice belongs to one target yaw, since delta depends on it. With delta (1, -1, 1) the
// point (0, 1, 0) falls in cell (1, 1), the same cell as (1, 0, 1), because the two differ by
// exactly one delta. At({1, 1}, -1) leads back to (0, 1, 0).
struct Lattice {
    Int3 delta;
    std::array<Cell, 6> dirs;

    explicit Lattice(float yaw) : delta(LocalDiagonal(yaw)) {
        dirs = {Cell{1, 0},
                Cell{-1, 0},
                Cell{0, 1},
                Cell{0, -1},
                Cell{delta.x, delta.z},
                Cell{-delta.x, -delta.z}};
    }
    // The cell of a local grid point.
    Cell Of(const Int3& g) const { return {g.x + delta.x * g.y, g.z + delta.z * g.y}; }
    // The grid point of a cell at push m.
    Int3 At(const Cell& c, int m) const { return Int3{c.a, 0, c.b} + delta * m; }
    // A cell is not adjacent to itself, so callers that must rule out equal cells test for that
    // separately.
    bool Adjacent(const Cell& p, const Cell& q) const {
        for (const Cell& d : dirs)
            if (p + d == q)
                return true;
        return false;
    }
    // Takes a single step or the double step of a hop and gives the same index for both: (1, 0)
    // and (2, 0) are both 0. Any other difference gives -1, the value that also stands for "no
    // direction".
    int DirIndex(const Cell& step) const {
        for (int i = 0; i < 6; ++i) {
            if (dirs[static_cast<size_t>(i)] == step)
                return i;
            if (dirs[static_cast<size_t>(i)] * 2 == step)
                return i;
        }
        return -1;
    }
    // The screen direction of a lattice direction.
    Engine::Vec2 ScreenDir(int dir, float yaw) const {
        // Whole grid steps in the same order as dirs. Each one lies in the cell of its lattice
        // direction, so it projects to the same screen step.
        static const std::array<Int3, 6> reps{Int3{1, 0, 0},  Int3{-1, 0, 0}, Int3{0, 0, 1},
                                              Int3{0, 0, -1}, Int3{0, 1, 0},  Int3{0, -1, 0}};
        return Project(Quat::Euler(0, yaw, 0) * reps[static_cast<size_t>(dir)].ToVec3());
    }
};

// The single source of randomness for a level. The standard fixes the output of the engine but not
// that of the distributions or of shuffle, so a seed repeats its level only with the same standard
// library.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : m_engine(seed) {}
    // Both ends are included.
    int Range(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_engine); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_engine) < p; }
    template <class T> void Shuffle(std::vector<T>& v) { std::shuffle(v.begin(), v.end(), m_engine); }

private:
    std::mt19937 m_engine;
};

constexpr int REGION = 14; // cells stay within |a|, |b| <= REGION
// Lies outside every push that CheckParams allows, so the first cube of a route sees each
// candidate as a change of depth.
constexpr int NO_PUSH = 1000;
// Kept squared so that the test stays in whole numbers.
constexpr int MAX_SEGMENT_SQUARED = 9; // neighbouring waypoints at most 3 units apart

// A walkway on the lattice: cells in walking order; hops[i] marks a gap between cell i and cell i + 1.
struct Walk {
    std::vector<Cell> cells;
    // As long as cells, with the last entry false because no gap follows the last cell. Each code
    // path that adds a cell adds an entry here.
    std::vector<bool> hops;
    std::set<Cell> blocked; // the cells hopped over
    int radius = REGION;    // cells stay within this many steps of the pivot's cell
};

// Steps on the lattice from the pivot's cell (0, 0) to c.
int StepsFromPivot(const Lattice& lat, const Cell& c) {
    // With the third direction (1, 1) (or its opposite) the lattice is the usual hexagonal one; with
    // (1, -1) it is its mirror image.
    const bool same = lat.delta.x == lat.delta.z;
    // In the first case the result is the largest of |a|, |b| and |a - b|. Cell (2, 1) gives (2 +
    // 1 + 1) / 2 = 2, one step (1, 1) and one (1, 0), while (2, -1) gives (2 + 1 + 3) / 2 = 3.
    return (std::abs(c.a) + std::abs(c.b) + std::abs(same ? c.a - c.b : c.a + c.b)) / 2;
}

// Tells whether c may join the walk: inside the radius, not hopped over, not in use, and touching
// no cell of the walk except the allowed one. A null allowedNeighbour forbids touching altogether.
// Without this rule the walk could look joined on screen where it has no step.
bool Free(const Lattice& lat, const Walk& w, const Cell& c, const Cell* allowedNeighbour) {
    if (StepsFromPivot(lat, c) > w.radius)
        return false;
    if (w.blocked.count(c))
        return false;
    for (const Cell& p : w.cells) {
        if (p == c)
            return false;
        if (lat.Adjacent(p, c) && !(allowedNeighbour && p == *allowedNeighbour))
            return false;
    }
    return true;
}

// Extends the walk by `steps` cells at random (straight on more often than turning); `hopBudget` gaps of
// one cell may be put in. False when the walk runs into a dead end.
bool Extend(Rng& rng, const Lattice& lat, Walk& w, int steps, int& hopBudget) {
    // A walk that already has two cells goes on with its last direction; a fresh one has none to
    // prefer.
    int lastDir = -1;
    if (w.cells.size() >= 2)
        lastDir = lat.DirIndex(w.cells.back() - w.cells[w.cells.size() - 2]);
    for (int s = 0; s < steps; ++s) {
        const Cell from = w.cells.back();
        std::vector<int> order{0, 1, 2, 3, 4, 5};
        rng.Shuffle(order);
        // With this chance the last direction is tried first. The others keep their shuffled order
        // behind it, so a blocked way ahead still leads to a turn.
        if (lastDir >= 0 && rng.Chance(0.45)) {
            order.erase(std::find(order.begin(), order.end(), lastDir));
            order.insert(order.begin(), lastDir);
        }
        // A hop only in the middle of the walk, never as its first or last step.
        const bool hop = hopBudget > 0 && s > 0 && s < steps - 1 && rng.Chance(0.35);
        bool moved = false;
        for (int dir : order) {
            const Cell d = lat.dirs[static_cast<size_t>(dir)];
            // The choice between hop and plain step is made once per step. When a hop was chosen
            // and no direction has room for it, the walk fails and does not fall back to a plain
            // step.
            if (hop) {
                const Cell mid = from + d;
                const Cell to = from + d * 2;
                // The skipped cell may touch only the cell being left, and the landing cell may
                // touch nothing, so on screen the gap stays open on all other sides.
                if (!Free(lat, w, mid, &from) || !Free(lat, w, to, nullptr))
                    continue;
                // Nothing of the walk may touch the gap but its two ends.
                w.blocked.insert(mid);
                // The last entry belongs to the cell being left, so it must be set before the
                // landing cell adds its own.
                w.hops.back() = true;
                w.cells.push_back(to);
                w.hops.push_back(false);
                --hopBudget;
            } else {
                const Cell to = from + d;
                if (!Free(lat, w, to, &from))
                    continue;
                w.cells.push_back(to);
                w.hops.push_back(false);
            }
            lastDir = dir;
            moved = true;
            break;
        }
        // The cells added so far stay in the walk, so after a false result the caller has to throw
        // the walk away.
        if (!moved)
            return false;
    }
    return true;
}

// Joins the walk's end to `target` by a shortest free path; false when there is none.
bool Connect(const Lattice& lat, Walk& w, const Cell& target) {
    // A breadth-first search, so the first path to reach the target is a shortest one. The parent
    // map also serves as the set of visited cells, and the start is its own parent so that it is
    // not entered again. If the walk already ends at the target, nothing is added and the result
    // is true.
    const Cell from = w.cells.back();
    std::map<Cell, Cell> parent;
    std::queue<Cell> open;
    open.push(from);
    parent[from] = from;
    while (!open.empty()) {
        const Cell c = open.front();
        open.pop();
        if (c == target)
            break;
        for (const Cell& d : lat.dirs) {
            const Cell n = c + d;
            if (parent.count(n))
                continue;
            // Steps after the first may not touch the walk at all; the first may touch its end.
            if (!Free(lat, w, n, &from))
                continue;
            // Free lets a cell touch the walk's end at any time, so later steps need this extra
            // test. Otherwise the path could curl back along the cell it started from.
            if (c != from && lat.Adjacent(from, n))
                continue;
            parent[n] = c;
            open.push(n);
        }
    }
    if (!parent.count(target))
        return false;
    std::vector<Cell> path;
    // The parents lead from the target back to the start, so the path is gathered backwards,
    // without the start, and then turned round.
    for (Cell c = target; c != from; c = parent[c])
        path.push_back(c);
    std::reverse(path.begin(), path.end());
    // The new cells may not touch one another except in sequence (a shortest path never does).
    for (const Cell& c : path) {
        w.cells.push_back(c);
        w.hops.push_back(false);
    }
    return true;
}

void Reverse(Walk& w) {
    std::reverse(w.cells.begin(), w.cells.end());
    // hops[i] sits between cells i and i + 1; the last entry is always false.
    std::vector<bool> h(w.hops.size(), false);
    const size_t n = w.cells.size();
    // The gap after cell i lies between new cells n - 2 - i and n - 1 - i. With 4 cells a gap at
    // index 0 moves to index 2. Reversing the vector as a whole would shift each gap by one,
    // because of the unused last entry.
    for (size_t i = 0; i + 1 < n; ++i)
        h[n - 2 - i] = w.hops[i];
    w.hops = h;
}

// Starts at i + 2 because neighbours in walking order are meant to touch. It covers the whole
// walk, including the part that Connect added.
bool NoSelfTouch(const Lattice& lat, const Walk& w) {
    for (size_t i = 0; i < w.cells.size(); ++i)
        for (size_t j = i + 2; j < w.cells.size(); ++j)
            if (w.cells[i] == w.cells[j] || lat.Adjacent(w.cells[i], w.cells[j]))
                return false;
    return true;
}

// Runs before any random draw, so settings that can never work fail at once with a reason and do
// not use up all the attempts. TryLayout relies on these limits and does not repeat them.
void CheckParams(const LevelParams& s) {
    auto fail = [&](const std::string& why) {
        throw std::invalid_argument("LevelGen: level '" + s.name + "': " + why);
    };
    const size_t stages = s.targetYaws.size();
    if (stages == 0 || stages > 3)
        fail("needs 1 to 3 stages");
    if (s.cubesPerStage.size() != stages)
        fail("one cube count per stage is needed");
    for (int c : s.cubesPerStage)
        if (c < 3 || c > 24)
            fail("a stage needs 3 to 24 cubes");
    for (size_t k = 0; k < stages; ++k) {
        const float yaw = s.targetYaws[k];
        if (yaw != -90 && yaw != 0 && yaw != 90)
            fail("target yaws must be -90, 0 or 90");
        // The final proofs want each stage broken at the target before it, which cannot hold when
        // both targets are the same.
        if (k > 0 && yaw == s.targetYaws[k - 1])
            fail("two stages in a row with the same target");
        if (!s.lockY && std::abs(yaw) > s.yClamp)
            fail("a target lies outside the y clamp");
        // Together with the rule above, this leaves a level with locked y just one stage, since a
        // second one would need the same target again.
        if (s.lockY && yaw != s.yClamp)
            fail("with y locked every target must be the pinned y");
    }
    if (s.lockX && (s.xClamp != 0 || s.start.x != 0))
        fail("with x locked the pinned x (and the start's x) must be 0");
    // Every target has x = 0, so the player must be able to reach it.
    if (!s.lockX && (0 < s.negativeXClamp || 0 > s.xClamp))
        fail("x = 0 must lie inside the x clamps");
    if (s.negativeXClamp < -45 || s.negativeXClamp > 0 || s.xClamp < 0 || s.xClamp > 180 || s.yClamp < 0 ||
        s.yClamp > 180)
        fail("clamps out of their ranges");
    if (!s.lockX && (s.start.x < s.negativeXClamp || s.start.x > s.xClamp))
        fail("the start lies outside the x clamps");
    if (s.lockY ? s.start.y != s.yClamp : std::abs(s.start.y) > s.yClamp)
        fail("the start lies outside the y clamp");
    // Written as a negated comparison so that NaN is refused as well.
    if (!(s.tolerance > 0) || !(s.minSpeed > 0))
        fail("tolerance and snap speed must be above 0");
    if (s.maxPush < 1 || s.maxPush > 5)
        fail("maxPush must be 1 to 5");
    if (s.hops < 0)
        fail("hops must not be negative");
}

// The directions are lattice indices, with -1 at an end of the walk, where the one known direction
// decides. Straight runs give TOP or BASIC, a turn into or out of screen up or down gives JOIN,
// and other turns give a corner.
CubeKind KindOf(const Lattice& lat, float yaw, int inDir, int outDir) {
    if (inDir < 0 || outDir < 0 || inDir == outDir) {
        const int d = inDir >= 0 ? inDir : outDir;
        return (d == DIR_UP || d == DIR_DOWN) ? CubeKind::TOP : CubeKind::BASIC;
    }
    if (inDir == DIR_UP || inDir == DIR_DOWN || outDir == DIR_UP || outDir == DIR_DOWN)
        return CubeKind::JOIN;
    const Engine::Vec2 a = lat.ScreenDir(inDir, yaw);
    const Engine::Vec2 b = lat.ScreenDir(outDir, yaw);
    // The sign of the cross product tells which way the walk turns on screen. Going right (1, 0)
    // and then up (0, 1) gives 1, a turn to the left and so CORNER.
    return a.x * b.y - a.y * b.x > 0 ? CubeKind::CORNER : CubeKind::CORNER_MIRROR;
}

// Cube::Rotation of the walking direction: +z LEFT (yaw 0), -z RIGHT (180), -x UP (270), +x DOWN (90).
int RotationOf(const Lattice& lat, int dir) {
    // The results are indices into the list in RotationName. Screen up and down are no walking
    // directions, so they take the x direction that goes into the same diagonal: with delta.x
    // above 0, up is handled like +x and gives 3.
    switch (dir) {
    case 0:
        return 3;
    case 1:
        return 2;
    case 2:
        return 0;
    case 3:
        return 1;
    case DIR_UP:
        return lat.delta.x > 0 ? 3 : 2;
    case DIR_DOWN:
        return lat.delta.x > 0 ? 2 : 3;
    default:
        return 0;
    }
}

// The tolerance is ten times that of the proof at the target. A walkway that is only slightly off
// still counts as whole here, so passing as broken takes a clear gap.
bool Broken(const Layout& layout, int stage, const Vec3& euler) {
    return !WalkwayWhole(layout, stage, euler, 0.1f);
}

// One attempt at a layout; false when it does not pass.
bool TryLayout(const LevelParams& params, Rng& rng, Layout& out) {
    const int stages = static_cast<int>(params.targetYaws.size());
    std::vector<Lattice> lats;
    for (float yaw : params.targetYaws)
        lats.emplace_back(yaw);

    // Junction heights: junction k (between stages k and k + 1) has its waypoint at (0, h, 0).
    std::vector<int> heights;
    // The first junction is at height 0 and a second one at least 2 away. At height 1 its cube
    // would fill the first junction's waypoint, and at -1 its waypoint would lie in the first
    // junction's cube.
    for (int k = 0; k + 1 < stages; ++k)
        heights.push_back(k == 0 ? 0 : (rng.Chance(0.5) ? 1 : -1) * rng.Range(2, 3));

    // 1. The walks on each stage's lattice.
    std::vector<Walk> walks(static_cast<size_t>(stages));
    for (int k = 0; k < stages; ++k) {
        const Lattice& lat = lats[static_cast<size_t>(k)];
        const int n = params.cubesPerStage[static_cast<size_t>(k)];
        // Each stage gets the full number of hops, as an upper limit and not a promise.
        int hopBudget = params.hops;
        Walk w;
        // A compact walkway around the pivot keeps every stage in view from the one camera.
        w.radius = 3 + n / 3;
        const bool fixedStart = k > 0;
        const bool fixedEnd = k + 1 < stages;
        // Junction points lie on the vertical axis, which a change of yaw leaves in place. The
        // same point can therefore end one stage and start the next, although its cell differs
        // from lattice to lattice.
        auto junction = [&](int j) { return lat.Of(Int3{0, heights[static_cast<size_t>(j)], 0}); };
        if (!fixedStart && fixedEnd) {
            // Built from the junction outwards, then walked the other way.
            w.cells.push_back(junction(k));
            w.hops.push_back(false);
            if (!Extend(rng, lat, w, n - 1, hopBudget))
                return false;
            Reverse(w);
        } else if (fixedStart && fixedEnd) {
            w.cells.push_back(junction(k - 1));
            w.hops.push_back(false);
            const Cell target = junction(k);
            // A middle stage has both ends fixed, so it wanders for part of its length and leaves
            // 2 to 4 steps for Connect. With n = 10 that is 5 to 7 free steps.
            const int free = std::max(1, n - 1 - rng.Range(2, 4));
            if (!Extend(rng, lat, w, free, hopBudget) || !Connect(lat, w, target))
                return false;
            const int len = static_cast<int>(w.cells.size());
            // The joining path can be shorter or longer than planned, so a middle stage may have
            // from one cell fewer to three more than asked for.
            if (len < n - 1 || len > n + 3)
                return false;
        } else {
            // The last stage sets out from the junction before it; a single stage starts at the
            // pivot's cell.
            w.cells.push_back(fixedStart ? junction(k - 1) : Cell{0, 0});
            w.hops.push_back(false);
            if (!Extend(rng, lat, w, n - 1, hopBudget))
                return false;
        }
        if (!NoSelfTouch(lat, w))
            return false;
        walks[static_cast<size_t>(k)] = std::move(w);
    }

    // 2. Depths. Junction cells are pinned to the vertical axis through the pivot; the others get a
    // random push, keeping every cube in a cell of its own and clear of every waypoint.
    std::set<Int3> cubeCells, pointCells;
    const Int3 up{0, 1, 0};
    // All junctions are reserved before any other cube is placed, so an earlier stage cannot take
    // the cells a later junction needs.
    for (int h : heights) {
        cubeCells.insert(Int3{0, h - 1, 0});
        pointCells.insert(Int3{0, h, 0});
    }
    // An earlier failed attempt may have left cubes and routes in out.
    out = Layout{};
    std::map<Int3, int> junctionCube; // waypoint cell -> cube index
    for (int k = 0; k < stages; ++k) {
        const Lattice& lat = lats[static_cast<size_t>(k)];
        const Walk& w = walks[static_cast<size_t>(k)];
        const float yaw = params.targetYaws[static_cast<size_t>(k)];
        std::vector<PointOut> route;
        int previousPush = NO_PUSH;
        for (size_t i = 0; i < w.cells.size(); ++i) {
            const bool isJunction = (k > 0 && i == 0) || (k + 1 < stages && i + 1 == w.cells.size());
            Int3 point;
            if (isJunction) {
                point = Int3{0, heights[static_cast<size_t>(i == 0 ? k - 1 : k)], 0};
                // The walks were built from these very points, so a mismatch means an error in
                // this code and not bad luck. It throws, because another attempt would not help.
                if (lat.Of(point) != w.cells[i])
                    throw std::logic_error("LevelGen: a junction is off its cell");
                // Each push lowers the point by one, so a junction at height 2 has push -2. The
                // next cube needs it to prefer another depth.
                previousPush = -point.y;
            } else {
                // The character walks straight between waypoints at a constant speed, so a long segment
                // (a deep change of depth) would crawl across the screen: neighbours stay close in space.
                const bool nextIsJunction = k + 1 < stages && i + 2 == w.cells.size();
                const Int3 nextPoint{0, nextIsJunction ? heights[static_cast<size_t>(k)] : 0, 0};
                // A difference of (1, -2, 2) gives 1 + 4 + 4 = 9 and passes; (3, -2, 2) gives 17
                // and does not.
                auto near = [](const Int3& a, const Int3& b) {
                    const Int3 d = a - b;
                    return d.x * d.x + d.y * d.y + d.z * d.z <= MAX_SEGMENT_SQUARED;
                };
                std::vector<int> pushes;
                for (int m = -params.maxPush; m <= params.maxPush; ++m) {
                    const Int3 p = lat.At(w.cells[i], m);
                    const bool hopIn = i > 0 && w.hops[i - 1];
                    // A gap lifts the limit on its side, and the first cell of a route has nothing
                    // before it to measure against. The next point matters only when it is a
                    // junction, since other cells are not placed yet.
                    if ((i == 0 || hopIn || near(p, route.back().cell)) &&
                        (!nextIsJunction || w.hops[i] || near(p, nextPoint)))
                        pushes.push_back(m);
                }
                // The partition that follows is stable, so this random order survives within both
                // groups.
                rng.Shuffle(pushes);
                // Neighbours at different depths make the illusion; prefer a change.
                std::stable_partition(pushes.begin(), pushes.end(), [&](int m) { return m != previousPush; });
                bool placed = false;
                for (int m : pushes) {
                    const Int3 p = lat.At(w.cells[i], m);
                    const Int3 c = p - up;
                    // A cube and its waypoint take two cells, one above the other, and both must
                    // be free of other cubes and waypoints. Otherwise a cube could cover the place
                    // where the character stands.
                    if (cubeCells.count(c) || pointCells.count(c) || cubeCells.count(p) ||
                        pointCells.count(p))
                        continue;
                    point = p;
                    previousPush = m;
                    placed = true;
                    break;
                }
                // Earlier cubes are not moved to make room. The whole attempt is dropped and
                // Generate tries again.
                if (!placed)
                    return false;
                cubeCells.insert(point - up);
                pointCells.insert(point);
            }
            PointOut po;
            po.cell = point;
            po.breakPoint = w.hops[i];
            // The cube.
            const int inDir = i > 0 ? lat.DirIndex(w.cells[i] - w.cells[i - 1]) : -1;
            const int outDir = i + 1 < w.cells.size() ? lat.DirIndex(w.cells[i + 1] - w.cells[i]) : -1;
            auto found = junctionCube.find(point);
            // A junction's cube is made by the earlier stage and found again by the later one. It
            // keeps the stage number, colours and rotation of the earlier stage.
            if (isJunction && found != junctionCube.end()) {
                po.cube = found->second;
            } else {
                CubeOut cube;
                cube.cell = point - up;
                cube.stage = k;
                cube.color1 = k % 3;
                cube.color2 = (k + 1) % 3;
                cube.tutorial = params.tutorial && k == 0;
                cube.kind = KindOf(lat, yaw, inDir, outDir);
                // Junction, start and goal replace the kind that came from the shape, so these
                // tests must come after KindOf.
                if (isJunction)
                    cube.kind = CubeKind::OPPOSITE;
                if (k == 0 && i == 0)
                    cube.kind = CubeKind::START;
                if (k + 1 == stages && i + 1 == w.cells.size())
                    cube.kind = CubeKind::GOAL;
                // The last cube of a walk has no way out, so it is turned along the way in.
                cube.rotation = RotationOf(lat, outDir >= 0 ? outDir : inDir);
                po.cube = static_cast<int>(out.cubes.size());
                out.cubes.push_back(cube);
                if (isJunction)
                    junctionCube[point] = po.cube;
            }
            route.push_back(po);
        }
        out.routes.push_back(std::move(route));
    }

    // 3. At each target every cell of the stage's walkway, and every place the character stands, shows
    // only that stage's cubes: no cube of another stage is drawn over (or under) them.
    for (int k = 0; k < stages; ++k) {
        const Lattice& lat = lats[static_cast<size_t>(k)];
        std::set<Cell> taken;
        std::set<int> own;
        // Both the waypoint's and the cube's cell are kept, as they are different places on
        // screen. The indices in own keep a junction cube from counting as foreign in either of
        // its two stages.
        for (const PointOut& p : out.routes[static_cast<size_t>(k)]) {
            taken.insert(lat.Of(p.cell));
            taken.insert(lat.Of(out.cubes[static_cast<size_t>(p.cube)].cell));
            own.insert(p.cube);
        }
        for (size_t c = 0; c < out.cubes.size(); ++c)
            if (!own.count(static_cast<int>(c)) && taken.count(lat.Of(out.cubes[c].cell)))
                return false;
    }

    // 4. The proofs.
    for (int k = 0; k < stages; ++k) {
        const Vec3 target{0, params.targetYaws[static_cast<size_t>(k)], 0};
        // At the target the walkway has to fit closely. Ten degrees away on either axis it must be
        // clearly broken, or the puzzle would look solved before it is lined up.
        if (!WalkwayWhole(out, k, target, 0.01f))
            return false;
        for (float miss : {-10.0f, 10.0f})
            if (!Broken(out, k, target + Vec3{miss, 0, 0}) || !Broken(out, k, target + Vec3{0, miss, 0}))
                return false;
        // A stage that is already whole where the previous one ends would need no turning. The
        // last test applies the same rule to the level's start.
        if (k > 0 && !Broken(out, k, Vec3{0, params.targetYaws[static_cast<size_t>(k - 1)], 0}))
            return false;
    }
    return Broken(out, 0, params.start);
}

// Five decimals hide the noise of floats widened to double: 0.1f would otherwise be written as
// 0.10000000149.
double Num(double v) {
    return std::round(v * 100000.0) / 100000.0;
}

Json Vec(const Vec3& v) {
    return Json::array({Num(v.x), Num(v.y), Num(v.z)});
}

Json Vec(const Int3& v) {
    return Json::array({v.x, v.y, v.z});
}

// The index must not be negative. ColourName uses the same index for the same cube, so the two
// lists have to stay in step.
const char* ColourMaterial(int colour) {
    static const std::array<const char*, 3> mats{"materials/CubeA", "materials/CubeB", "materials/CubeC"};
    return mats[static_cast<size_t>(colour % 3)];
}

const char* RotationName(int r) {
    static const std::array<const char*, 4> names{"LEFT", "RIGHT", "UP", "DOWN"};
    return names[static_cast<size_t>(r & 3)];
}

const char* ColourName(int c) {
    static const std::array<const char*, 3> names{"ORANGE", "GREEN", "PURPLE"};
    return names[static_cast<size_t>(c % 3)];
}

} // namespace

// True when FindFault reports nothing for the stage's route over the tops of all cubes, those of
// other stages included. Throws for a stage the layout does not have.
bool WalkwayWhole(const Layout& layout, int stage, const Vec3& euler, float tolerance) {
    if (stage < 0 || static_cast<size_t>(stage) >= layout.routes.size())
        throw std::out_of_range("WalkwayWhole: no stage " + std::to_string(stage));
    const Quat r = Quat::Euler(euler);
    std::vector<Engine::Vec2> tops;
    tops.reserve(layout.cubes.size());
    // The top is one unit up in the world, while a waypoint turns with the rotator. Under yaw
    // alone the two coincide; once x tilts the walkway they drift apart, and this contributes to
    // it counting as broken.
    for (const CubeOut& c : layout.cubes)
        tops.push_back(Project(r * c.cell.ToVec3() + Vec3::Up()));
    std::vector<Walkway::Waypoint> route;
    for (const PointOut& p : layout.routes[static_cast<size_t>(stage)])
        route.push_back({Project(r * p.cell.ToVec3()), p.breakPoint});
    return !Walkway::FindFault(route, tops, tolerance, tolerance);
}

// The generator is made once, outside the loop. Seeding it again for each attempt would repeat the
// same failure. The result depends only on the parameters, and running out of attempts throws.
Layout Generate(const LevelParams& params) {
    CheckParams(params);
    constexpr int ATTEMPTS = 20000;
    Rng rng(params.seed);
    Layout layout;
    for (int attempt = 1; attempt <= ATTEMPTS; ++attempt) {
        if (TryLayout(params, rng, layout)) {
            layout.attempts = attempt;
            return layout;
        }
    }
    throw std::runtime_error("LevelGen: no layout for level '" + params.name + "' in " +
                             std::to_string(ATTEMPTS) + " attempts (seed " + std::to_string(params.seed) +
                             ")");
}

// Expects the layout generated from these same parameters, because stages, routes and cube indices
// are used without further checks.
Json SceneDocument(const LevelParams& params, const Layout& layout) {
    const View& view = CameraView();
    const int stages = static_cast<int>(params.targetYaws.size());

    // Framing: centred on the walkways as they are seen at their targets, which fill the view; at the
    // start (or in the idle spin) the scattered cubes may reach a little past its edges.
    struct Box {
        // The limits start inside out, so the first point added sets all four.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        void Add(Engine::Vec2 p) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    };
    Box walkways, everything;
    for (int k = 0; k < stages; ++k) {
        const Quat r = Quat::Euler(Vec3{0, params.targetYaws[static_cast<size_t>(k)], 0});
        for (const PointOut& p : layout.routes[static_cast<size_t>(k)])
            walkways.Add(Project(r * layout.cubes[static_cast<size_t>(p.cube)].cell.ToVec3()));
        for (const CubeOut& c : layout.cubes)
            everything.Add(Project(r * c.cell.ToVec3()));
    }
    for (const CubeOut& c : layout.cubes)
        everything.Add(Project(Quat::Euler(params.start) * c.cell.ToVec3()));
    const float cx = (walkways.minX + walkways.maxX) / 2, cy = (walkways.minY + walkways.maxY) / 2;
    auto fit = [&](const Box& box, float margin) {
        // The centre comes from the walkways alone, so a box may lie unevenly around it and the
        // farther side counts. The orthographic size is half the view's height, so the half width
        // is divided by the aspect ratio to compare with it.
        const float halfW = std::max(box.maxX - cx, cx - box.minX) + margin;
        const float halfH = std::max(box.maxY - cy, cy - box.minY) + margin;
        // Room above and below for the screens' texts.
        return std::max(halfH * 1.4f, halfW / SCREEN_ASPECT);
    };
    // Rounded up to the next half unit: 7.2 becomes ceil(14.4) / 2 = 7.5.
    const float orthoSize = std::ceil(std::max(fit(walkways, 1.0f), 0.6f * fit(everything, 0.0f)) * 2) / 2;
    const Vec3 centre = view.right * cx + view.up * cy;
    // Moving along the view axis does not change an orthographic picture, so these distances only
    // have to keep everything within the clip planes. The backdrop is 100 units from the camera
    // and the far plane is at 200.
    const Vec3 cameraPos = centre - view.forward * 60.0f;
    const Vec3 backgroundPos = centre + view.forward * 40.0f;

    Json objects = Json::array();
    int nextId = 1;
    // Appends one object and returns its id. Ids count up from 1, so parent 0 on the root matches
    // no object. Null arguments leave their key out of the object.
    auto object = [&](const std::string& name, int parent, bool active, const Json& position,
                      const Json& components, const Json& rotation = nullptr, const Json& scale = nullptr) {
        Json o = {{"id", nextId}, {"name", name}, {"parent", parent}, {"active", active}};
        if (!position.is_null())
            o["position"] = position;
        if (!rotation.is_null())
            o["rotation"] = rotation;
        if (!scale.is_null())
            o["scale"] = scale;
        o["components"] = components;
        objects.push_back(o);
        return nextId++;
    };

    const int root = object(params.name, 0, true, nullptr,
                            Json::array({{{"type", "GVGameplay.Chunk"},
                                          {"fields", {{"m_endPoint", Vec(Vec3{params.endPointX, 0, 0})}}}}}));
    // Read before the camera exists, because one of the camera's own components refers to it by
    // id.
    const int cameraId = nextId;
    object("Camera", root, true, Vec(cameraPos),
           Json::array({{{"type", "Camera"},
                         {"fields",
                          {{"m_orthographic", true},
                           {"m_orthographicSize", Num(orthoSize)},
                           {"m_nearClip", 0.3},
                           {"m_farClip", 200},
                           {"m_clearFlags", "SolidColor"},
                           {"m_depth", 1}}}},
                        {{"type", "ChunkCamera"}},
                        {{"type", "Recolour"},
                         {"fields",
                          {{"m_location", "BACKGROUND_COLOR"},
                           {"m_camera", Json::array({{{"id", cameraId}, {"component", "Camera"}}})}}}}}),
           Vec(Vec3{CAMERA_PITCH, CAMERA_YAW, 0}));
    object("Backdrop", root, true, Vec(backgroundPos),
           Json::array({{{"type", "SpriteRenderer"}},
                        {{"type", "Recolour"}, {"fields", {{"m_location", "GRADIANT_COLOR"}}}}}),
           Vec(Vec3{CAMERA_PITCH, CAMERA_YAW, 0}), Vec(Vec3{orthoSize * 4, orthoSize * 4, 1}));

    // The rotator, its body and its stage effect (its first particle system).
    const int rotatorId = nextId;
    // Filled in once the goal effect has its id.
    const size_t rotatorIndex = objects.size();
    // The components stay empty for now, since they need the id of the goal effect, which hangs
    // below the last path point. The saved index leads back to this entry.
    object("Rotator", root, true, Vec(Vec3{0, 0, 0}), Json::array());
    object("StageEffect", rotatorId, false, Vec(Vec3{0, 0.5f, 0}),
           Json::array({{{"type", "ParticleSystem"},
                         {"fields",
                          {{"m_playOnAwake", true},
                           {"m_loop", false},
                           {"m_duration", 1.5},
                           {"m_rate", 30},
                           {"m_color", Json::array({1, 1, 0.85, 1})}}}}}));

    const int cubesId = object("Cubes", rotatorId, true, nullptr, Json::array());
    std::vector<int> cubeIds;
    static const std::array<const char*, 8> variants{"BASIC", "GOAL",   "JOIN",          "TOP",
                                                     "START", "CORNER", "CORNER_MIRROR", "OPPOSITE"};
    for (size_t i = 0; i < layout.cubes.size(); ++i) {
        const CubeOut& c = layout.cubes[i];
        const int id = object(
            "Cube" + std::to_string(i + 1), cubesId, true, Vec(c.cell),
            Json::array(
                {{{"type", "Cube"},
                  {"fields",
                   {{"m_type", CubeKindName(c.kind)},
                    {"m_rotation", RotationName(c.rotation)},
                    {"m_color1", ColourName(c.color1)},
                    {"m_color2", ColourName(c.color2)},
                    {"m_colourMats", Json::array({ColourMaterial(0), ColourMaterial(1), ColourMaterial(2)})},
                    {"m_tutorialCubes", c.tutorial}}}}}));
        // Entry i holds the object id of layout cube i; the path points use it to turn a cube
        // index into a reference.
        cubeIds.push_back(id);
        // The model: one variant per type, variant 0 shown, orange colour slots as authored; the body
        // slot (0) carries the cube's first colour.
        for (size_t v = 0; v < variants.size(); ++v)
            object(variants[v], id, v == 0, nullptr,
                   Json::array({{{"type", "MeshRenderer"},
                                 {"fields",
                                  {{"m_mesh", "Cube"},
                                   {"m_materials", Json::array({ColourMaterial(c.color1), ColourMaterial(0),
                                                                ColourMaterial(0)})}}}}}),
                   nullptr, Vec(Vec3{0.96f, 0.96f, 0.96f}));
    }

    // Lies below the rotator like the cubes, so the waypoints can use the same local grid
    // coordinates and turn along with them.
    const int routesId = object("Routes", rotatorId, true, nullptr, Json::array({{{"type", "PathRoutes"}}}));
    int goalEffectId = 0;
    for (int k = 0; k < stages; ++k) {
        const int routeId = object("Route" + std::to_string(k + 1), routesId, true, nullptr,
                                   Json::array({{{"type", "PathRoute"}}}));
        const auto& route = layout.routes[static_cast<size_t>(k)];
        for (size_t i = 0; i < route.size(); ++i) {
            const PointOut& p = route[i];
            // The offset matches the layout, where each waypoint is one unit above its cube. A
            // junction gives two path points, one in each route, that refer to the same cube.
            Json fields = {
                {"m_breakPoint", p.breakPoint},
                {"m_parentCube", {{"id", cubeIds[static_cast<size_t>(p.cube)]}, {"component", "Cube"}}},
                {"m_parentOffset", Json::array({0, 1, 0})}};
            const int pointId = object(
                "P" + std::to_string(k + 1) + "_" + std::to_string(i + 1), routeId, true, Vec(p.cell),
                Json::array({{{"type", "PathPoint"}, {"fields", fields}},
                             {{"type", "MeshRenderer"},
                              {"fields", {{"m_mesh", "Sphere"}, {"m_materials", {"levels/Marker"}}}}}}),
                nullptr, Vec(Vec3{0.3f, 0.3f, 0.3f}));
            // Only the last point of the last route gets this effect, and its id goes into the
            // rotator's m_finishedParticleSystem below.
            if (k + 1 == stages && i + 1 == route.size())
                goalEffectId = object("GoalEffect", pointId, false, nullptr,
                                      Json::array({{{"type", "ParticleSystem"},
                                                    {"fields",
                                                     {{"m_playOnAwake", true},
                                                      {"m_loop", true},
                                                      {"m_rate", 40},
                                                      {"m_color", Json::array({1, 0.9, 0.3, 1})}}}}}));
        }
    }

    Json alignedEulers = Json::array();
    for (float yaw : params.targetYaws)
        alignedEulers.push_back(Vec(Vec3{0, yaw, 0}));
    // The target angles are listed in stage order, like the routes, and all limits come straight
    // from the parameters that CheckParams has accepted.
    objects[rotatorIndex]["components"] = Json::array(
        {{{"type", "Rigidbody"},
          {"fields",
           {{"m_mass", Num(BodyTuning::MASS)},
            {"m_angularDrag", Num(BodyTuning::ANGULAR_DRAG)},
            {"m_drag", 0},
            {"m_maxAngularVelocity", Num(BodyTuning::MAX_ANGULAR_VELOCITY)},
            {"m_useGravity", false},
            {"m_inertiaTensor", Vec(Vec3{BodyTuning::INERTIA, BodyTuning::INERTIA, BodyTuning::INERTIA})},
            {"m_freezePosition", true},
            {"m_isKinematic", false}}}},
         {{"type", "PlayerRotator"},
          {"fields",
           {{"m_alignedEulers", alignedEulers},
            {"m_rotatingParentRB", {{"id", rotatorId}, {"component", "Rigidbody"}}},
            {"m_startAngle", Vec(params.start)},
            {"m_acceptableRange", Num(params.tolerance)},
            {"m_minSpeedBeforeSnap", Num(params.minSpeed)},
            {"m_snapToStartCurve", "easeInOut"},
            {"m_snapToStageCurve", "easeInOut"},
            {"m_cameraNegativeXClamp", Num(params.negativeXClamp)},
            {"m_cameraXClamp", Num(params.xClamp)},
            {"m_cameraYClamp", Num(params.yClamp)},
            {"m_lockXCompletely", params.lockX},
            {"m_lockYCompletely", params.lockY},
            {"m_finishedParticleSystem", goalEffectId},
            {"m_tutorialLevel", params.tutorial}}}}});
    return Json{{"objects", objects}};
}

// Prints one object per line with a fixed order of keys. Only listed keys are written, so a key
// added in SceneDocument must be added here too or it is silently lost. Listed keys that an object
// lacks are skipped.
std::string FormatScene(const Json& document) {
    std::ostringstream out;
    out << "{\n  \"objects\": [\n";
    const Json& objects = document.at("objects");
    // Keys in the order people read them: who the object is, where it is, what it carries.
    static const std::array<const char*, 9> objectKeys{"id",       "name",     "parent", "active",    "tag",
                                                       "position", "rotation", "scale",  "components"};
    static const std::array<const char*, 3> componentKeys{"type", "enabled", "fields"};
    // For an object with components the text ends right after "components": with no closing brace,
    // and the loop below adds the list and the brace. This works only while "components" is the
    // last of objectKeys.
    auto ordered = [](const Json& j, const auto& keys) {
        std::string s = "{";
        bool first = true;
        for (const char* key : keys) {
            const auto it = j.find(key);
            if (it == j.end())
                continue;
            s += (first ? "\"" : ", \"") + std::string(key) + "\": ";
            s += std::string(key) == "components" ? std::string() : it->dump();
            first = false;
            if (std::string(key) == "components")
                return s;
        }
        return s + "}";
    };
    for (size_t i = 0; i < objects.size(); ++i) {
        std::string line = ordered(objects[i], objectKeys);
        if (objects[i].contains("components")) {
            line += "[";
            const Json& comps = objects[i]["components"];
            for (size_t c = 0; c < comps.size(); ++c)
                line += (c ? ", " : "") + ordered(comps[c], componentKeys);
            line += "]}";
        }
        // JSON allows no comma after the last element.
        out << "    " << line << (i + 1 < objects.size() ? ",\n" : "\n");
    }
    out << "  ]\n}\n";
    return out.str();
}

// Levels are written one after another. When one fails, the exception leaves the files before it
// on disk, but the list of their names is lost.
std::vector<std::string> WriteScenes(const std::vector<LevelParams>& levels, const std::string& dir) {
    std::filesystem::create_directories(dir);
    std::vector<std::string> written;
    for (const LevelParams& params : levels) {
        // The search runs before the file is opened, so a level without a layout leaves an
        // existing scene file untouched.
        const Layout layout = Generate(params);
        const std::filesystem::path file = std::filesystem::path(dir) / (params.name + ".scene.json");
        // Binary mode keeps the line ends as "\n" on every platform, so the same level gives the
        // same bytes.
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f << FormatScene(SceneDocument(params, layout));
        // Closing first flushes the buffer, so the test that follows catches a late write error as
        // well as a failed open.
        f.close();
        if (!f)
            throw std::runtime_error("LevelGen: cannot write " + file.string());
        written.push_back(file.string());
    }
    return written;
}

} // namespace LevelGen
