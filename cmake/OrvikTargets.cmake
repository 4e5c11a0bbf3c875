# Every folder of src/ is one static library made of the files it holds, so adding a
# file never needs a CMake edit.

# Headers nearly every file includes, compiled once per target to keep clean builds short.
set(ORVIK_PCH_CORE
    <QObject> <QString> <QStringList> <QList> <QHash> <QSet> <QMap> <QVariant> <QUrl> <QUuid>
    <QDir> <QFile> <QFileInfo> <QJsonObject> <QJsonArray> <QJsonValue> <QJsonDocument>
    <functional> <memory> <optional> <variant> <vector>)
set(ORVIK_PCH_GUI ${ORVIK_PCH_CORE}
    <QPainter> <QPainterPath> <QImage> <QPixmap> <QColor> <QRectF> <QWidget>)

function(orvik_library name dir)
    file(GLOB sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    if(NOT sources)
        set(sources "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    list(LENGTH sources count)
    if(count GREATER 3)
        if(name MATCHES "^orvik_(model|platform|dock_animation)$")
            target_precompile_headers(${name} PRIVATE ${ORVIK_PCH_CORE})
        else()
            target_precompile_headers(${name} PRIVATE ${ORVIK_PCH_GUI})
        endif()
    endif()
endfunction()
