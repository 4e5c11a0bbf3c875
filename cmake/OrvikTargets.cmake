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
    if(ORVIK_SHARED_LIBRARIES)
        # A call into a library that this one does not link fails here, not in a program later.
        target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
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

# orvik_library(name folder [RECURSE]): the library of the files in `folder`, and with RECURSE
# those of its subfolders too (a room whose parts each have a folder of their own).
function(orvik_library name dir)
    set(glob GLOB)
    if("RECURSE" IN_LIST ARGN)
        set(glob GLOB_RECURSE)
    endif()
    file(${glob} sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    if(NOT sources)
        set(sources "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
    endif()
    add_library(${name} ${ORVIK_LIBRARY_TYPE} ${sources})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    # What the include-arrows check reads: the folder the library is made of.
    set_target_properties(${name} PROPERTIES ORVIK_FOLDER "${dir}" ORVIK_RECURSE "${glob}")
    set_property(GLOBAL APPEND PROPERTY ORVIK_LIBRARIES ${name})
    orvik_library_properties(${name})
    orvik_moc_follows_sources(${name} "${sources}")
    list(LENGTH sources count)
    # A batch of a unity build reads its headers once anyway: there the precompiled header would
    # cost more to make than it saves.
    if(count GREATER 3 AND NOT ORVIK_UNITY_BUILD)
        if(name MATCHES "^orvik_(model|platform|platform_(files|folders|filework|kernel|programs|gio|dbus|calendars|x11|network)|animation)$")
            target_precompile_headers(${name} PRIVATE ${ORVIK_PCH_CORE})
        else()
            target_precompile_headers(${name} PRIVATE ${ORVIK_PCH_GUI})
        endif()
    endif()
endfunction()

# Writes `file` with one line per library of src/: its name, its folder (with "/**" when its
# subfolders belong to it) and every library it links, directly or not. The include-arrows
# check reads it, so the links written here are the only arrows an include may follow.
function(orvik_write_library_links file)
    get_property(libraries GLOBAL PROPERTY ORVIK_LIBRARIES)
    set(lines "")
    foreach(library IN LISTS libraries)
        set(seen "")
        set(queue ${library})
        while(queue)
            list(POP_FRONT queue target)
            if(NOT TARGET ${target} OR target IN_LIST seen)
                continue()
            endif()
            list(APPEND seen ${target})
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "INTERFACE_LIBRARY")
                get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
            else()
                get_target_property(links ${target} LINK_LIBRARIES)
            endif()
            foreach(link IN LISTS links)
                if(link MATCHES "^orvik_")
                    list(APPEND queue ${link})
                endif()
            endforeach()
        endwhile()
        get_target_property(folder ${library} ORVIK_FOLDER)
        get_target_property(glob ${library} ORVIK_RECURSE)
        if(glob STREQUAL "GLOB_RECURSE")
            string(APPEND folder "/**")
        endif()
        list(REMOVE_ITEM seen ${library})
        list(JOIN seen " " seen_text)
        string(APPEND lines "${library} ${folder} ${seen_text}\n")
    endforeach()
    file(WRITE "${file}" "${lines}")
endfunction()
