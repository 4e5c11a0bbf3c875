# Every folder of src/ is one static library made of the files it holds, so adding a
# file never needs a CMake edit.

# Headers nearly every file includes, compiled once per target to keep clean builds short.
set(ORVIK_PCH_CORE
    <QObject> <QString> <QStringList> <QList> <QHash> <QSet> <QMap> <QVariant> <QUrl> <QUuid>
    <QDir> <QFile> <QFileInfo> <QJsonObject> <QJsonArray> <QJsonValue> <QJsonDocument>
    <functional> <memory> <optional> <variant> <vector>)
set(ORVIK_PCH_GUI ${ORVIK_PCH_CORE}
    <QPainter> <QPainterPath> <QImage> <QPixmap> <QColor> <QRectF> <QWidget>)

if(ORVIK_SHARED_LIBRARIES)
    set(ORVIK_LIBRARY_TYPE SHARED)
else()
    set(ORVIK_LIBRARY_TYPE STATIC)
endif()

# Applies the build-wide choices to a library of src/.
function(orvik_library_properties name)
    if(ORVIK_UNITY_BUILD)
        # Batches of 16 keep both cores busy on the larger libraries.
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
endfunction()

# moc runs again only when a file it already knows changes, so in an existing build folder a
# header added later (a new Q_OBJECT class a glob finds) would go without its moc code and the
# link would fail. When a target's list of sources changes, its moc step is marked as never run.
function(orvik_moc_follows_sources name sources)
    set(source_list "${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt")
    list(JOIN sources "\n" source_lines)
    set(previous_lines "")
    if(EXISTS "${source_list}")
        file(READ "${source_list}" previous_lines)
    endif()
    if(NOT previous_lines STREQUAL source_lines)
        file(WRITE "${source_list}" "${source_lines}")
        file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp")
    endif()
endfunction()

function(orvik_library name dir)
    file(GLOB sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    if(NOT sources)
        set(sources "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
    endif()
    add_library(${name} ${ORVIK_LIBRARY_TYPE} ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    orvik_library_properties(${name})
    orvik_moc_follows_sources(${name} "${sources}")
    list(LENGTH sources count)
    # A batch of a unity build reads its headers once anyway: there the precompiled header would
    # cost more to make than it saves.
    if(count GREATER 3 AND NOT ORVIK_UNITY_BUILD)
        if(name MATCHES "^orvik_(model|platform|dock_animation)$")
            target_precompile_headers(${name} PRIVATE ${ORVIK_PCH_CORE})
        else()
            target_precompile_headers(${name} PRIVATE ${ORVIK_PCH_GUI})
        endif()
    endif()
endfunction()
