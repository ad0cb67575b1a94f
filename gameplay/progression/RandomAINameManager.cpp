/*
 * Hands out rival names from a fixed table in a shuffled, repeating order. The table is a
 * function-local static, built on the first call and shared as a constant. Each manager copies it
 * on construction, Init shuffles that copy, and GetRandomName then steps through it with a
 * wrapping index. No random draw happens per name, so the order is settled once Init has run.
 */
#include "gameplay/progression/RandomAINameManager.h"

#include "engine/platform/Clock.h"
#include "engine/platform/Random.h"
#include "gameplay/progression/UtilHelper.h"

// The built-in order. The seventh Chinese name carries a trailing space, and three names occur twice;
// both are part of the list as shipped.
const std::vector<std::string>& RandomAINameManager::BuiltInNames() {
    // clang-format off
    static const std::vector<std::string> names = {
        // given names
        "Aiden", "Alex", "Alexander", "Andrew", "Angel", "Anthony", "Austin", "Benjamin", "Brandon",
        "Brayden", "Caden", "Caleb", "Cameron", "Carter", "Christian", "Chris", "Connor", "Daniel", "David",
        "Dylan", "Elijah", "Ethan", "Evan", "Gabriel", "Gavin", "Hunter", "Isaac", "Isaiah", "Jamie",
        "Jack", "Jackson", "Jacob", "James", "Jayden", "John", "Johnny", "Jordan", "Joseph", "Joshua",
        "Justin", "Landon", "Leo", "Liam", "Logan", "Lucas", "Luke", "Mason", "Matthew", "Michael",
        "Nathan", "Nicholas", "Noah", "Owen", "Raphael", "Ryan", "Samuel", "Sean", "Telvo", "Tom", "Tyler",
        "Will", "Zach",
        // Chinese names
        "张伟", "王伟", "李伟", "刘伟", "李强", "王磊", "李军 ", "王勇", "张勇", "李杰", "张磊", "王强",
        "王军", "张杰", "张涛", "王涛", "李明", "王超", "李勇", "刘杰",
        // Japanese names
        "はると", "りく", "はる", "ひなた", "かいと", "あさひ", "そら", "れお", "ゆうと", "とうま",
        "いつき",
        // Korean names
        "민준", "지훈", "현우", "준서", "우진", "건우", "예준", "현준", "도현", "동현",
        // nicknames
        "Baller", "Bird", "Blade", "Boomer", "Boss", "Buster", "Buzz", "Crusher", "Doc", "Frog", "Frosty",
        "Ghost", "Ice", "Outlaw", "Pants", "Phantom", "Playa", "Red", "Rob", "Rubble", "Spike", "Subzero",
        "Viper", "Wiz",
        // given names
        "Abigail", "Addison", "Allison", "Alyssa", "Amelia", "Anna", "Arianna", "Ashley", "Aubrey", "Ava",
        "Avery", "Bella", "Brianna", "Brooklyn", "Charlotte", "Chloe", "Liz", "Ella", "Eva", "Emily",
        "Emma", "Evelyn", "Gabriella", "Grace", "Hailey", "Hannah", "Isabella", "Jasmine", "Jordan",
        "Julia", "Juliet", "Kaitlyn", "Kath", "Kayla", "Kaylee", "Kylie", "Lauren", "Layla", "Leah",
        "Lillian", "Lily", "Mackenzie", "Madeline", "Madison", "Maya", "Megan", "Mia", "Morgan", "Natalie",
        "Olivia", "Rachel", "Riley", "Samantha", "Sara", "Sarah", "Savannah", "Sofia", "Sydney", "Taylor",
        "Victoria", "Zoe",
        // Chinese names
        "王芳", "王秀英", "李秀英", "李娜", "张秀英", "张敏", "李静", "张丽", "王静", "王丽", "张静",
        "李敏", "王敏", "刘洋", "李娟", "张艳", "李艳", "王娟", "王秀兰", "王秀兰",
        // Japanese names
        "はな", "ひまり", "あかり", "いちか", "さら", "ゆい", "あおい", "にこ", "ひなた", "かんな", "さな",
        // Korean names
        "서연", "민서", "지민", "서현", "서윤", "예은", "하은", "지우", "수빈", "윤서",
        // nicknames
        "Blaze", "Blueberry", "Bonbon", "Butterfly", "Claws", "Crystal", "Daisy", "Firefly", "Kat", "Lucky",
        "Luna", "Missy", "Moonstone", "Peach", "Queen", "Radar", "Sam", "Shadow", "Snowflake", "Sphinx",
        "Sugar", "Trinity", "Twister", "Venus",
    };
    // clang-format on
    return names;
}

// Copies the table, so shuffling leaves the built-in order intact. The list is already filled
// before Init, but names taken then come in built-in order.
RandomAINameManager::RandomAINameManager() : m_nameList(BuiltInNames()) {}

// Seeding has to come before the shuffle for the tick count to influence the order. The generator
// is shared, so this also restarts the sequence for other code that draws from it.
void RandomAINameManager::Init() {
    Engine::Random::InitState(Engine::Clock::TickCount());
    GVGameplay::UtilHelper::Shuffle(m_nameList);
}

// Returns the name at the index and then advances it: with 253 names, index 252 is followed by 253
// % 253 = 0. A name listed twice can come up twice within one pass. On an empty list, at() would
// throw before the modulo could divide by zero.
std::string RandomAINameManager::GetRandomName() {
    std::string name = m_nameList.at(static_cast<size_t>(m_currentIndex));
    m_currentIndex = (m_currentIndex + 1) % static_cast<int>(m_nameList.size());
    return name;
}
