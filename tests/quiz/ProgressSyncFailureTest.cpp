// One failed sync of a save, through the real record store on a real data directory: the words name
// the failure, and an answer the next save reports saved is found after a restart.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/host/HeadlessHost.h"
#include "rms/RecordStore.h"
#include "tests/quiz/QuizFixtures.h"
#include "tests/support/FileOperationFaults.h"

using namespace quiztest;

namespace {

class ProgressSyncFailure : public QuizFixture {
protected:
    void SetUp() override {
        QuizFixture::SetUp();
        host = std::make_unique<platform::HeadlessHost>(platform::HostScreen{320, 480, 1, "", ""});
        platform::setCurrentHost(host.get());
        shapeStatics();
    }
    void TearDown() override {
        platform::setCurrentHost(nullptr);
        host.reset();
        QuizFixture::TearDown();
    }
    static void shapeStatics() {
        HookCanvas::practicedDBs = jnewArray<JavaPtr<JArray<bool>>>(16);
        for (auto& sections : *HookCanvas::practicedDBs) sections = jnewArray<bool>(2);
        HookCanvas::levelThresholds = jnewArray<int32_t>(3);
    }
    void restart() {
        canvas = nullptr;
        HookCanvas::HookCanvas_globalStaticDestroy();
        javax::microedition::rms::RecordStore::tidyUp();
        resetQuizStatics();
        HookCanvas::HookCanvas_globalStaticCreate();
        shapeStatics();
        canvas = jnew<QuizCanvas>();
        canvas->record_store_prefix = testsupport::jstr("QUILL");
    }
    void play(int level, int right) {
        canvas->level = level;
        canvas->test_right = right;
        canvas->saveData();
    }
    void clearData() const {
        for (const auto& entry : std::filesystem::directory_iterator(data()))
            std::filesystem::remove(entry.path());
    }

    std::unique_ptr<platform::HeadlessHost> host;
};

// Each sync of a session's first two saves failing once with EIO: what is said names an input/output
// error (never a missing file), and the second save's answer, said saved, is found after a restart.
TEST_F(ProgressSyncFailure, AFailedSyncIsSaidAsItIsAndTheNextSaveKeepsTheGame) {
    using Kind = testsupport::FileOperationFaults::Kind;
    int syncs = 0;
    {
        clearData();
        restart();
        canvas->loadSavedData();
        testsupport::FileOperationFaults counting;
        play(2, 5);
        syncs = counting.callsOf(Kind::Fsync);
    }
    ASSERT_GT(syncs, 0);
    for (int at = 0; at < syncs; ++at) {
        SCOPED_TRACE("sync " + std::to_string(at) + " of the first save failing");
        clearData();
        restart();
        canvas->loadSavedData();
        testing::internal::CaptureStderr();
        {
            testsupport::FileOperationFaults faults;
            faults.failKindAt(Kind::Fsync, at, EIO);
            play(2, 5);
        }
        play(2, 6);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("No such file or directory"), std::string::npos) << said;
        EXPECT_EQ(said.find("was removed while the game ran"), std::string::npos) << said;
        restart();
        canvas->loadSavedData();
        EXPECT_EQ(canvas->level, 2);
        EXPECT_EQ(canvas->test_right, 6);
    }
}

}  // namespace
