// Answers FileWork gives in groups, gathered into one for what must happen soon or not at all.
#include "platform/folders/FileWork.h"

#include "FakeFileWork.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

namespace orvik::platform {
namespace {

using Presence = FileWork::Presence;
using Answer = QHash<QString, Presence>;

// Gathers the presence of `paths` from `work`; each answer is appended to `got`.
void gather(test::FakeFileWork& work, const QStringList& paths, int waitMs, QObject* context,
            QList<Answer>& got)
{
    FileWork::gather<Presence>(
        paths, waitMs, context,
        [&work, paths, context](auto answered) { work.findPresence(paths, context, answered); },
        [&got](const Answer& answer) { got.append(answer); });
}

// Answers the waiting requests for `paths` (present), leaving the others waiting.
void answer(test::FakeFileWork& work, const QStringList& paths)
{
    work.answerPresence([&](const QString& path) {
        return paths.contains(path) ? std::optional<Presence>({true, false}) : std::nullopt;
    });
}

TEST(FileWorkGather, GroupsComeAsOneAnswerInTimeOrWhatCameByThen)
{
    test::FakeFileWork work;
    QObject context;
    QList<Answer> got;

    // Every path answered, in two groups: one answer, as soon as the last group comes.
    gather(work, {"/a", "/b", "/c"}, 60000, &context, got);
    answer(work, {"/a"});
    EXPECT_TRUE(got.isEmpty());
    answer(work, {"/b", "/c"});
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].keys().size(), 3);

    // A path whose mount does not answer in time: what came by then; what comes later is dropped.
    got.clear();
    gather(work, {"/x", "/stalled"}, 50, &context, got);
    answer(work, {"/x"});
    EXPECT_TRUE(got.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !got.isEmpty(); }, 5000));
    EXPECT_EQ(got[0], (Answer{{"/x", {true, false}}}));
    answer(work, {"/stalled"});
    QCoreApplication::processEvents();
    EXPECT_EQ(got.size(), 1);

    // Nothing to ask: an empty answer, never from within the call.
    got.clear();
    gather(work, {}, 60000, &context, got);
    EXPECT_TRUE(got.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(got, QList<Answer>{Answer()});

    // Its context gone: no answer at all.
    got.clear();
    {
        QObject gone;
        gather(work, {"/late"}, 50, &gone, got);
    }
    QTest::qWait(150);
    EXPECT_TRUE(got.isEmpty());
}

} // namespace
} // namespace orvik::platform
