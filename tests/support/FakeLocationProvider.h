#pragma once

#include "platform/LocationProvider.h"

namespace orvik::test {

// A location the test decides: its authorization, and whether a request finds a place.
class FakeLocationProvider : public platform::LocationProvider {
public:
    Authorization authorization() const override { return m_authorization; }
    void requestAuthorization() override { ++m_authorizationRequests; }
    void requestLocation() override { ++m_locationRequests; }
    void setHandlers(Handlers handlers) override { m_handlers = std::move(handlers); }

    void setAuthorization(Authorization authorization) { m_authorization = authorization; }
    // Answers like the platform would: the authorization changed, a place was found, none was.
    void decide(Authorization authorization)
    {
        m_authorization = authorization;
        if (m_handlers.authorizationChanged)
            m_handlers.authorizationChanged();
    }
    void locate(platform::Coordinate at)
    {
        if (m_handlers.located)
            m_handlers.located(at);
    }
    void fail()
    {
        if (m_handlers.failed)
            m_handlers.failed();
    }

    int authorizationRequests() const { return m_authorizationRequests; }
    int locationRequests() const { return m_locationRequests; }

private:
    Authorization m_authorization = Authorization::authorized;
    Handlers m_handlers;
    int m_authorizationRequests = 0;
    int m_locationRequests = 0;
};

} // namespace orvik::test
