#include "platform/linux/themes/CanberraSounds.h"

#include <QApplication>

#include "platform/LogCategories.h"

#include <canberra.h>

#include <utility>

namespace orvik::platform {
namespace {

// alsa-lib prints every failure on standard error ("ALSA lib pcm.c:… Unknown PCM default" on a
// machine without a sound card) unless the program gives it a handler of its own.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

} // namespace

CanberraSounds::CanberraSounds(QByteArray library)
    : m_library(std::move(library))
{}

CanberraSounds::~CanberraSounds() {
    if (m_context)
        m_destroy(m_context);
}

CanberraSounds& CanberraSounds::shared() {
    static auto* sounds = new CanberraSounds;
    return *sounds;
}

ca_context* CanberraSounds::context() {
    if (m_triedContext)
        return m_context;
    m_triedContext = true;
    if (!m_library.open())
        return nullptr;
    // Before libcanberra's ALSA driver opens a device: the library is the same one it loads.
    if (m_alsa.open()) {
        using ErrorHandler = void(const char*, int, const char*, int, const char*, ...);
        using SetErrorHandler = int(ErrorHandler*);
        if (auto* setErrorHandler = m_alsa.symbol<SetErrorHandler>("snd_lib_error_set_handler"))
            setErrorHandler(&ignoreAlsaError);
    }
    // The types of canberra.h's declarations, without their sentinel attributes.
    using Create = int(ca_context**);
    using ChangeProps = int(ca_context*, ...);
    auto* create = m_library.symbol<Create>("ca_context_create");
    auto* changeProps = m_library.symbol<ChangeProps>("ca_context_change_props");
    m_play = m_library.symbol<Play>("ca_context_play");
    m_destroy = m_library.symbol<Destroy>("ca_context_destroy");
    m_errorText = m_library.symbol<ErrorText>("ca_strerror");
    if (!create || !changeProps || !m_play || !m_destroy)
        return nullptr;
    if (create(&m_context) != CA_SUCCESS) {
        m_context = nullptr;
        return nullptr;
    }
    changeProps(m_context, CA_PROP_APPLICATION_NAME, "Orvik", CA_PROP_APPLICATION_ID, "orvik", nullptr);
    return m_context;
}

void CanberraSounds::play(const QString& name) {
    const QStringList ids = themeEventIds(name);
    if (ids.isEmpty() || !context())
        return;
    const QByteArray description = name.toUtf8();
    for (const QString& id : ids) {
        const int result = m_play(m_context, 0, CA_PROP_EVENT_ID, id.toLatin1().constData(),
                                  CA_PROP_EVENT_DESCRIPTION, description.constData(), nullptr);
        // Only a sound missing from the theme is worth trying the next id for; any other
        // failure (no device, sounds turned off) would fail the same way again.
        if (result == CA_ERROR_NOTFOUND)
            continue;
        if (result != CA_SUCCESS && !std::exchange(m_saidNoSound, true))
            qCInfo(lcPlatform, "Event sounds do not play: %s",
                   m_errorText ? m_errorText(result) : "libcanberra failed");
        return;
    }
}

void CanberraSounds::beep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

} // namespace orvik::platform
