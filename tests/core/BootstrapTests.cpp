/*
 * Starts the game core in test worlds and checks the order of start-up, pause, resume and quit,
 * along with what reaches the preference store and the log files. MakeBoot prepares a bootstrap on
 * an inactive object, and activating that object runs start-up through to waking the listed
 * objects. Those objects and the static event handlers append to one shared event list, which is
 * compared with the expected sequence. The facades hang off a static Umbrella instance, so a test
 * that simulates a second launch must reset the statics while keeping the preference store.
 */
#include "audio/AudioAccess.h"
#include "core/CoreAccess.h"
#include "core/CoreTypes.h"
#include "core/Gorvan.h"
#include "core/platform/AppDelegateLoudspeaker.h"
#include "core/platform/LocalPushNotification.h"
#include "core/savedata/Buckets.h"
#include "engine/platform/Log.h"
#include "engine/scene/World.h"
#include "startup/StartupTypes.h"
#include "tests/support/CoreFixture.h"

#include <nlohmann/json.hpp>

using namespace GVCore;

namespace {

// Global because the static handlers have no object to keep a list in. Tests that look only at
// pause or quit events clear it again after booting, to drop the wake entries.
std::vector<std::string> g_events;

// Records, when it wakes, whether the core and audio facades already exist.
class WakeRecorder : public Engine::Component {
public:
    // Runs when the waiting object is first activated, not when the component is added, because
    // MakeBoot deactivates the object beforehand. After a full start-up object B records "B core
    // audio", while waking it before the audio step would give "B core no-audio".
    void OnCreate() override {
        g_events.push_back(Owner().Name() + (Umbrella::Instance()->Core() ? " core" : " no-core") +
                           (Umbrella::Instance()->Audio() ? " audio" : " no-audio"));
    }
};

// A project hook that breaks the registry: start-up must stop at the core step.
class BrokenSaveDataInterface : public Interface::SaveDataInterface {
public:
    class Thief : public SaveData::BucketBase {
    public:
        // This extra bucket is all that separates the failing boot from a normal one, so its
        // registration is what stops the save store step.
        void AddKeys(SaveData::KeyRegistry& registry) override { Register(registry, "vendor_id"); }
        std::string GetBucketKey() const override { return "THIEF"; }
    };
    // Appends to the list it is given, which takes ownership of the bucket.
    void CreateProjectBuckets(std::vector<std::unique_ptr<SaveData::BucketBase>>& buckets) override {
        buckets.push_back(std::make_unique<Thief>());
    }
};

class BootstrapTest : public TestSupport::CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        g_events.clear();
    }

    // A boot object with a bootstrap and waiting objects "A", "B"; it wakes when `activate`.
    Bootstrap* MakeBoot(Engine::World& world, bool activate = true,
                        Interface::SaveDataInterface* (*hook)(Engine::GameObject&) = nullptr) {
        Engine::GameObject* a = world.CreateObject("A");
        // Must come before the recorder is added. On an active object it would wake at once and
        // record a state from before start-up.
        a->SetActive(false);
        a->AddComponent<WakeRecorder>();
        Engine::GameObject* b = world.CreateObject("B");
        b->SetActive(false);
        b->AddComponent<WakeRecorder>();
        Engine::GameObject* boot = world.CreateObject("Boot");
        // Kept inactive until its fields are filled, because waking the bootstrap runs start-up,
        // which reads the execution order and the save data hook.
        boot->SetActive(false);
        Bootstrap* bootstrap = boot->AddComponent<Bootstrap>();
        // B is listed before A, the reverse of their creation, so the recorded order can only come
        // from this list.
        bootstrap->m_sceneExecutionOrder = {Engine::Ref<Engine::GameObject>(b),
                                            Engine::Ref<Engine::GameObject>(a)};
        // The hook adds its component to the boot object while it is still inactive and returns a
        // pointer to it. The world keeps ownership.
        if (hook)
            bootstrap->m_saveDataInterface = hook(*boot);
        // Start-up happens inside this activation, so callers can check its results without
        // stepping a frame.
        if (activate)
            boot->SetActive(true);
        return bootstrap;
    }

    // FindObject yields a single object and cannot reveal a duplicate, so this walks the whole
    // world.
    size_t CountObjects(Engine::World& world, const std::string& name) {
        size_t n = 0;
        for (Engine::GameObject* o : world.AllObjects())
            if (o->Name() == name)
                ++n;
        return n;
    }

    // Restarts the application on the same preference store.
    void RestartStatics() { TestSupport::ResetCoreStatics(); }

    // Static, like the three handlers below, because the delegates are built from plain function
    // pointers with no object attached.
    static void HighPause(bool paused) {
        g_events.push_back(std::string("high ") + (paused ? "pause" : "resume"));
    }
    static void LowPause(bool paused) {
        g_events.push_back(std::string("low ") + (paused ? "pause" : "resume"));
    }
    static void HighQuit() { g_events.push_back("high quit"); }
    static void LowQuit() { g_events.push_back("low quit"); }
};

} // namespace

TEST_F(BootstrapTest, BringsTheCoreUpInOrder) {
    Engine::World world;
    // Shows that no facade was left from an earlier test, so the ones found below were made by
    // this boot.
    EXPECT_EQ(Umbrella::Instance()->Core(), nullptr);
    Bootstrap* bootstrap = MakeBoot(world);
    EXPECT_EQ(Bootstrap::Instance(), bootstrap);
    EXPECT_TRUE(Engine::Files::Exists(m_dir / "waffle_log.txt"));
    // An assertion, not an expectation, because the following lines dereference the facade.
    ASSERT_NE(Umbrella::Instance()->Core(), nullptr);
    ASSERT_NE(Umbrella::Instance()->Audio(), nullptr);
    EXPECT_EQ(Umbrella::Instance()->Audio()->Manager(), bootstrap->GetAudioManager());
    EXPECT_EQ(Umbrella::Instance()->Core()->GetUseStats(), bootstrap->GetUseStatsManager());
    EXPECT_EQ(Umbrella::Instance()->Core()->GetInt("stats_boot_count"), 1);
    EXPECT_TRUE(bootstrap->GetLocalPushNotification()->Initialised());
    EXPECT_FALSE(Umbrella::Instance()->Core()->DeviceGetLanguageCode().empty());

    // The adapter objects and the bootstrap survive scene loads.
    for (const char* name : {"AppDelegateLoudspeaker", "DeviceSettingsManager", "Boot"}) {
        SCOPED_TRACE(name);
        Engine::GameObject* o = world.FindObject(name);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->GetScene(), &world.PersistentScene());
    }
    // The waiting objects wake after the audio step, in list order.
    EXPECT_EQ(g_events, (std::vector<std::string>{"B core audio", "A core audio"}));
}

TEST_F(BootstrapTest, ASecondBootstrapDestroysItselfAndChangesNothing) {
    Engine::World world;
    Bootstrap* first = MakeBoot(world);
    g_events.clear();
    Engine::GameObject* other = world.CreateObject("OtherBoot");
    // Held as a Ref because the object is about to be destroyed: a Ref compares equal to null
    // afterwards, where a raw pointer would dangle.
    Engine::Ref<Bootstrap> second = other->AddComponent<Bootstrap>();
    world.Step(1.0 / 60);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(world.FindObject("OtherBoot"), nullptr);
    EXPECT_EQ(Bootstrap::Instance(), first);
    EXPECT_EQ(CountObjects(world, "AppDelegateLoudspeaker"), 1u);
    // A second start-up would have counted another boot and given 2.
    EXPECT_EQ(Umbrella::Instance()->Core()->GetInt("stats_boot_count"), 1);
}

TEST_F(BootstrapTest, AFailedStepStopsTheRestOfStartUp) {
    Engine::World world;
    Engine::LogCapture log;
    // The return type is spelled out because the lambda must convert to the hook's function
    // pointer type. A deduced type would be the derived class pointer, which does not match.
    MakeBoot(world, true, [](Engine::GameObject& boot) -> Interface::SaveDataInterface* {
        return boot.AddComponent<BrokenSaveDataInterface>();
    });
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "start-up stopped at the save store: "));
    EXPECT_EQ(Umbrella::Instance()->Core(), nullptr);
    // A later call that needs the core says why it is missing.
    try {
        // The read must throw std::logic_error, and its message must repeat the step that failed.
        // Any other exception type escapes the handler and fails the test.
        Gorvan::GetInt("vendor_id");
        ADD_FAILURE() << "no core facade, yet the read worked";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("start-up stopped at the save store: "), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Umbrella::Instance()->Audio(), nullptr);
    // The waiting objects stay asleep when start-up stops early, so neither recorder has written
    // anything.
    EXPECT_TRUE(g_events.empty());
    // The bootstrap still receives pause messages without a core facade and has to tolerate that.
    EXPECT_NO_THROW(world.SendApplicationPause(true));
}

TEST_F(BootstrapTest, PauseReachesTheStatisticsBeforeTheStore) {
    Engine::World world;
    MakeBoot(world);
    g_events.clear();
    Events::CoreEvents::highPriorityOnPause.Subscribe(Engine::Delegate<bool>(&HighPause));
    Events::CoreEvents::lowPriorityOnPause.Subscribe(Engine::Delegate<bool>(&LowPause));
    // Moves the fake clock to 5000 ms past START_MS, which is why the record below holds START_MS
    // + 5000 as the finish time and 5000 as the accumulated session time.
    Engine::Clock::SetFakeUtcMs(START_MS + 5000);
    world.SendApplicationPause(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"high pause", "low pause"}));
    // The pause values are in the record written in the same pause.
    const Table stats = RecordTable("BUCKET_USE_STATS");
    ASSERT_NE(stats.Find("stats_session_finished_time_stamp"), nullptr);
    // Both time values are stored as text, while the boot count is a number, so the expected
    // values must differ in type too.
    EXPECT_EQ(stats.At("stats_session_finished_time_stamp"), Value(std::to_string(START_MS + 5000)));
    EXPECT_EQ(stats.At("accumulative_session_time"), Value(std::string("5000")));
    EXPECT_EQ(stats.At("stats_boot_count"), Value(1));
    // A clean store means the pause also saved the record, not just changed it in memory.
    EXPECT_FALSE(m_prefs->Dirty());
    EXPECT_TRUE(Bootstrap::Instance()->GetLocalPushNotification()->Paused());
}

TEST_F(BootstrapTest, ResumeWritesNothing) {
    Engine::World world;
    MakeBoot(world);
    world.SendApplicationPause(true);
    // Taken after the pause has written the record, so any later difference would come from the
    // resume.
    const std::string before = m_prefs->GetString("BUCKET_USE_STATS");
    world.SendApplicationPause(false);
    EXPECT_FALSE(m_prefs->Dirty());
    EXPECT_EQ(m_prefs->GetString("BUCKET_USE_STATS"), before);
    EXPECT_EQ(Umbrella::Instance()->Core()->GetInt("stats_session_count"), 1); // counted in memory
}

TEST_F(BootstrapTest, QuitSavesBetweenTheQuitEvents) {
    Engine::World world;
    MakeBoot(world);
    g_events.clear();
    Events::CoreEvents::highPriorityOnQuit.Subscribe(Engine::Delegate<>(&HighQuit));
    Events::CoreEvents::lowPriorityOnQuit.Subscribe(Engine::Delegate<>(&LowQuit));
    // Booting alone leaves no statistics record, so the one read after Quit must have been written
    // by Quit.
    EXPECT_FALSE(m_prefs->HasKey("BUCKET_USE_STATS"));
    world.Quit();
    EXPECT_EQ(g_events, (std::vector<std::string>{"high quit", "low quit"}));
    EXPECT_EQ(RecordTable("BUCKET_USE_STATS").At("stats_boot_count"), Value(1));
    EXPECT_FALSE(m_prefs->Dirty());
}

TEST_F(BootstrapTest, StoragePermissionIsAskedAtMostOnce) {
    Engine::Application::SetPlatform("Android");
    // With a refusal the permission stays missing, so only the stored flag can hold back a second
    // question.
    Engine::Application::SetPermissionAnswer(Bootstrap::STORAGE_PERMISSION, false);
    {
        Engine::World world;
        MakeBoot(world);
        EXPECT_EQ(Engine::Application::RequestCount(Bootstrap::STORAGE_PERMISSION),
                  0); // asked on the first frame
        world.Step(1.0 / 60);
        EXPECT_EQ(m_prefs->GetInt("permissions_asked"), 1);
        EXPECT_EQ(Engine::Application::RequestCount(Bootstrap::STORAGE_PERMISSION), 1);
        // A second frame in the same run, which must not ask again.
        world.Step(1.0 / 60);
    }
    RestartStatics();
    {
        Engine::World world;
        // The preference store survives the restart, so this boot finds permissions_asked already
        // set to 1.
        MakeBoot(world);
        world.Step(1.0 / 60);
        EXPECT_EQ(Engine::Application::RequestCount(Bootstrap::STORAGE_PERMISSION), 1);
    }
}

TEST_F(BootstrapTest, NoQuestionWhenThePermissionIsGranted) {
    Engine::World world;
    MakeBoot(world);
    world.Step(1.0 / 60);
    // The flag is written only when the question is put, not merely because the first frame has
    // passed.
    EXPECT_FALSE(m_prefs->HasKey("permissions_asked"));
    EXPECT_EQ(Engine::Application::RequestCount(Bootstrap::STORAGE_PERMISSION), 0);
}

TEST_F(BootstrapTest, EveryMemoryWarningUnloadsUnusedAssets) {
    Engine::World world;
    Bootstrap* bootstrap = MakeBoot(world);
    // Compared as a difference, so unloads counted before the first message do not matter.
    const int before = Engine::Application::UnloadUnusedAssetsCount();
    bootstrap->GetAppDelegateLoudspeaker()->ReceiveMessage("memory_warning");
    bootstrap->GetAppDelegateLoudspeaker()->ReceiveMessage("memory_warning");
    // Unrelated text adds nothing. Each of the two warnings adds one, even though they arrive back
    // to back, which gives 2.
    bootstrap->GetAppDelegateLoudspeaker()->ReceiveMessage("something else");
    EXPECT_EQ(Engine::Application::UnloadUnusedAssetsCount() - before, 2);
}

TEST_F(BootstrapTest, TwoRunsCountBootsAndRotateTheLog) {
    for (int run = 0; run < 2; ++run) {
        Engine::World world;
        MakeBoot(world);
        world.Step(1.0 / 60);
        world.Quit();
        // Comes after Quit has saved, so the second run loads the first run's record and raises
        // the boot count from 1 to 2.
        RestartStatics();
    }
    const Table stats = RecordTable("BUCKET_USE_STATS");
    EXPECT_EQ(stats.At("stats_boot_count"), Value(2));
    EXPECT_EQ(stats.At("stats_boot_count_this_version"), Value(1));
    EXPECT_EQ(stats.At("current_install_version"), Value("0.0.1.0"));
    EXPECT_EQ(stats.At("original_install_version"), Value("0.0.1.0"));
    EXPECT_TRUE(Engine::Files::Exists(m_dir / "waffle_log.txt"));
    EXPECT_TRUE(Engine::Files::Exists(m_dir / "previous_waffle_log.txt"));
}

TEST_F(BootstrapTest, StartsFromABootSceneFile) {
    // Both registrations come before the load, because the scene names its components by type
    // string and those names must resolve to classes.
    Vantage::RegisterCoreTypes();
    Vantage::RegisterStartupTypes();
    Engine::World world;
    // References are written as ids: [1] is the waiting object, and the interface field gives id 2
    // plus a component type. That component is listed after the bootstrap that refers to it, so
    // references have to be resolved before the bootstrap wakes.
    world.Assets().AddSceneDocument("Boot", nlohmann::json::parse(R"({"objects": [
        {"id": 1, "name": "Waiting", "active": false},
        {"id": 2, "name": "Boot", "active": true, "components": [
            {"type": "GVCore.Bootstrap", "fields": {"m_sceneExecutionOrder": [1], "m_coreUIInterface": {"id": 2, "component": "GVCore.Interface.CoreUIInterface"}}},
            {"type": "GVCore.Interface.CoreUIInterface", "fields": {}}]}]})"));
    world.LoadSceneNow("Boot");
    Engine::GameObject* waiting = world.FindObject("Waiting");
    ASSERT_NE(waiting, nullptr);
    // The scene file marks this object inactive, so finding it active shows that start-up followed
    // the list loaded from the file.
    EXPECT_TRUE(waiting->ActiveSelf());
    ASSERT_NE(Bootstrap::Instance(), nullptr);
    EXPECT_NE(Bootstrap::Instance()->m_coreUIInterface, nullptr);
    EXPECT_NE(Umbrella::Instance()->Audio(), nullptr);
}
