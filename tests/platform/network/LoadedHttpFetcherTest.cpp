#include "platform/linux/network/LoadedHttpFetcher.h"

#include "LocalHttpServer.h"
#include "TempHomeTest.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QObject>
#include <QTest>

#include <optional>

namespace orvik::test {
namespace {

struct Answer {
    int calls = 0;
    std::optional<QByteArray> body;
};

// Asks `fetcher` for `url` and waits for the answer; records whether it came before get returned.
Answer fetch(platform::HttpFetcher& fetcher, const QUrl& url, bool* answeredDuringGet = nullptr)
{
    QObject context;
    Answer answer;
    fetcher.get(url, {}, &context, [&answer](std::optional<QByteArray> body) {
        ++answer.calls;
        answer.body = std::move(body);
    });
    if (answeredDuringGet)
        *answeredDuringGet = answer.calls > 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.calls > 0; }, 5000));
    // A second call would come with the events that follow the first.
    QTest::qWait(50);
    return answer;
}

// A local server that answers /hello.
class LoadedHttpFetcherTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        TempHomeTest::SetUp();
        ASSERT_TRUE(m_server.listen());
        LocalHttpServer::Response hello;
        hello.body = "hello";
        m_server.route(QStringLiteral("/hello"), hello);
    }

    LocalHttpServer m_server;
};

TEST_F(LoadedHttpFetcherTest, RequestsGoThroughTheModuleAfterPlacesWithoutIt)
{
    // Places that hold no module come first: a missing file and a file that is no library.
    const QString notALibrary = homePath() + QStringLiteral("/orvik-http.so");
    QFile file(notALibrary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();
    platform::LoadedHttpFetcher fetcher({homePath() + QStringLiteral("/missing/orvik-http.so"), notALibrary,
                                         QStringLiteral(ORVIK_HTTP_MODULE_FILE)});

    bool early = true;
    const Answer ok = fetch(fetcher, m_server.url(QStringLiteral("/hello")), &early);
    EXPECT_FALSE(early);
    EXPECT_EQ(ok.calls, 1);
    EXPECT_EQ(ok.body, std::optional<QByteArray>(QByteArrayLiteral("hello")));

    const Answer missing = fetch(fetcher, m_server.url(QStringLiteral("/nothing-here")));
    EXPECT_EQ(missing.calls, 1);
    EXPECT_EQ(missing.body, std::nullopt);
    EXPECT_EQ(m_server.requestCount(QStringLiteral("/hello")), 1);
}

TEST_F(LoadedHttpFetcherTest, WithoutTheModuleEveryRequestFailsOnceAndLater)
{
    platform::LoadedHttpFetcher fetcher({homePath() + QStringLiteral("/missing/orvik-http.so")});

    for (int attempt = 0; attempt < 2; ++attempt) {
        bool early = true;
        const Answer answer = fetch(fetcher, m_server.url(QStringLiteral("/hello")), &early);
        EXPECT_FALSE(early);
        EXPECT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.body, std::nullopt);
    }
    EXPECT_EQ(m_server.requestCount(QStringLiteral("/hello")), 0);
}

} // namespace
} // namespace orvik::test
