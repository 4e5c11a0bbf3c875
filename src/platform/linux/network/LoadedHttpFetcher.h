#pragma once

#include "platform/HttpFetcher.h"
#include "platform/LoadedLibrary.h"

#include <QStringList>

#include <memory>

namespace orvik::platform {

// HTTP through the fetcher of the HTTP module, which is opened at the first request: Qt Network
// and its proxy and Kerberos libraries load only when a widget first fetches something. Without
// the module every request fails, as one to an unreachable server would.
class LoadedHttpFetcher final : public HttpFetcher {
public:
    // `moduleFiles`: where the module may be, tried in order.
    explicit LoadedHttpFetcher(QStringList moduleFiles);
    ~LoadedHttpFetcher() override;

    // Made on the GUI thread on first use; looks for the module beside the program (a build
    // folder) and where it is installed.
    static LoadedHttpFetcher& shared();

    void get(const QUrl& url, const Limits& limits, const QObject* context, Done done) override;

private:
    HttpFetcher* fetcher();

    QStringList m_moduleFiles;
    std::unique_ptr<LoadedLibrary> m_module;
    // After the module, so it goes first: its code lives there.
    std::unique_ptr<HttpFetcher> m_fetcher;
    bool m_tried = false;
};

} // namespace orvik::platform
