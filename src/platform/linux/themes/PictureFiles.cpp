/*
 * Finds, in list order, the first of several files that exists and decodes to a picture, and hands
 * that picture to one callback. PictureFiles::first asks FileWork which files exist, then advance
 * walks the list: absent files are skipped, a file with no answer yet stops the walk, and a
 * present one is read and decoded as one job in a PictureQueue lane. A null result moves on to the
 * next file through tried; a picture, or the end of the list, goes to finish. The shared Search
 * lives as long as the callbacks that hold it, and done runs at most once, and only while context
 * lives.
 */
#include "platform/linux/themes/PictureFiles.h"

#include "platform/Background.h"
#include "platform/folders/FileWork.h"
#include "platform/linux/themes/PictureQueue.h"

#include <QHash>
#include <QPointer>

#include <memory>
#include <utility>

namespace orvik::platform {
namespace {

// One search through the files, kept by the answers it waits for.
struct Search {
    QStringList files;
    PictureFiles::Decode decode;
    PictureFiles::Done done;
    QPointer<QObject> context;
    FileWork* work = nullptr;
    PictureQueue* queue = nullptr;
    // Whether each file is there, as far as told.
    QHash<QString, bool> present;
    // The file tried now or next; whether it is being read or decoded.
    qsizetype next = 0;
    // Keeps advance from posting a second job while one is out; only tried clears it.
    bool trying = false;
};

void advance(const std::shared_ptr<Search>& search);

void finish(const std::shared_ptr<Search>& search, const QImage& image)
{
    // Taking done out leaves it empty, so any later finish or advance does nothing and the caller
    // is answered once.
    PictureFiles::Done done = std::exchange(search->done, {});
    if (done && search->context)
        done(image);
}

void tried(const std::shared_ptr<Search>& search)
{
    search->trying = false;
    ++search->next;
    advance(search);
}

void advance(const std::shared_ptr<Search>& search)
{
    if (search->trying || !search->done)
        return;
    for (; search->next < search->files.size(); ++search->next) {
        const auto present = search->present.constFind(search->files.at(search->next));
        // The walk stops here, so no file later in the list is tried before this one's presence is
        // known.
        if (present == search->present.cend())
            return; // not told yet
        if (*present)
            break;
    }
    // Every file was absent or failed to decode, so the caller gets a null image.
    if (search->next == search->files.size()) {
        finish(search, {});
        return;
    }
    search->trying = true;
    // Read and decoded within a lane of the picture workers, so that however many icons are asked
    // for, only a few files' bytes are held at once.
    search->queue->postLater(
        search->context,
        [work = search->work, queue = search->queue, decode = search->decode,
         file = search->files.at(search->next)](PictureQueue::Done finished) {
            work->readFiles(
                {file}, PictureFiles::largestFile, queue,
                [queue, decode, file, finished](const QHash<QString, std::optional<QByteArray>>& read) {
                    const std::optional<QByteArray> bytes = read.value(file);
                    // A file that could not be read, or is empty, counts as a failed try and is
                    // not decoded.
                    if (!bytes || bytes->isEmpty()) {
                        finished(QImage());
                        return;
                    }
                    queue->decode([decode, file, bytes = *bytes] { return decode(file, bytes); }, finished);
                });
        },
        [search](const QImage& image) {
            if (image.isNull())
                tried(search);
            else
                finish(search, image);
        });
}

} // namespace

void PictureFiles::first(const QStringList& files, Decode decode, QObject* context, Done done)
{
    first(files, std::move(decode), context, std::move(done), FileWork::shared(), PictureQueue::shared());
}

void PictureFiles::first(const QStringList& files, Decode decode, QObject* context, Done done, FileWork& work,
                         PictureQueue& queue)
{
    auto search = std::make_shared<Search>();
    search->files = files;
    search->decode = std::move(decode);
    search->done = std::move(done);
    search->context = context;
    search->work = &work;
    search->queue = &queue;
    if (files.isEmpty()) {
        // Posted to context's event loop, so done never runs before first returns.
        QMetaObject::invokeMethod(
            context, [search] { finish(search, {}); }, Qt::QueuedConnection);
        return;
    }
    // Each path is asked about once; present is keyed by path, so duplicates in files share one
    // answer.
    QStringList asked = files;
    asked.removeDuplicates();
    work.findPresence(asked, context, [search](const QHash<QString, FileWork::Presence>& told) {
        for (auto it = told.cbegin(); it != told.cend(); ++it)
            search->present.insert(it.key(), it->exists);
        advance(search);
    });
}

} // namespace orvik::platform
