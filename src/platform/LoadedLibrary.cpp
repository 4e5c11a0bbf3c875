#include "platform/LoadedLibrary.h"

#include "platform/LogCategories.h"

#include <dlfcn.h>

#include <utility>

namespace orvik::platform {

LoadedLibrary::LoadedLibrary(QByteArray fileName)
    : m_fileName(std::move(fileName))
{}

LoadedLibrary::~LoadedLibrary()
{
    if (m_handle)
        dlclose(m_handle);
}

bool LoadedLibrary::open()
{
    if (!m_tried) {
        m_tried = true;
        // Local, so the library's symbols never take the place of one the program resolves later.
        m_handle = dlopen(m_fileName.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            qCInfo(lcPlatform, "%s", dlerror());
    }
    return m_handle != nullptr;
}

void* LoadedLibrary::address(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

} // namespace orvik::platform
