#pragma once

#include <QByteArray>

namespace orvik::platform {

// A shared library opened by name when a feature first needs it rather than linked, so a start
// that never uses the feature spends nothing on loading and relocating it. A library that is not
// installed, or lacks a function, leaves the feature failing soft: `symbol` then answers null.
class LoadedLibrary {
public:
    explicit LoadedLibrary(QByteArray fileName);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // Opens the library on the first call; true while it is open.
    bool open();

    // The function `name` of the open library, null when it is closed or lacks it.
    template <typename Function>
    Function* symbol(const char* name) const {
        return reinterpret_cast<Function*>(address(name));
    }

private:
    void* address(const char* name) const;

    QByteArray m_fileName;
    void* m_handle = nullptr;
    bool m_tried = false;
};

} // namespace orvik::platform
