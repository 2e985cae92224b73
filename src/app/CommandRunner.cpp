/*
 * Runs the commands handed to the running instance and reports each one through a single done
 * signal. Each command is a Job keyed by its id in jobs. Open jobs end once an upload result has
 * arrived for every opened item. Capture jobs start after their delay, record their id in
 * capturing and wait for claim, onCaptureFailed or onCaptureCancelled; each of these clears
 * capturing and restores the grabber's cursor setting. Only one capture runs at a time. finish
 * removes the job, so a second finish for the same id emits nothing.
 */
#include "app/CommandRunner.h"

#include "app/AppCore.h"
#include "app/ImageItem.h"
#include "capture/Grabber.h"
#include "platform/IImageClipboard.h"
#include "platform/Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QSaveFile>
#include <QTimer>

CommandRunner::CommandRunner(AppCore *core) : QObject(core), core(core)
{
    connect(core->grabber(), &Grabber::cancelled, this, &CommandRunner::onCaptureCancelled);
    connect(core->grabber(), &Grabber::failed, this, &CommandRunner::onCaptureFailed);
}

CommandRunner::~CommandRunner() = default;

void CommandRunner::run(quint64 id, const QJsonObject &request)
{
    // The job is stored before any work, so finish can find and remove it; a repeated id replaces
    // the older job.
    jobs.insert(id, Job{request, {}, {}, {}});
    const QString command = request.value(QStringLiteral("command")).toString();
    if (command == QLatin1String("capture")) {
        const int delay = int(request.value(QStringLiteral("delay")).toDouble() * 1000);
        // The delay runs before the capture starts; startCapture checks that the job still exists
        // when the timer fires.
        QTimer::singleShot(delay, this, [this, id] { startCapture(id); });
        return;
    }
    if (command == QLatin1String("open")) {
        Job &job = jobs[id];
        const QJsonArray files = request.value(QStringLiteral("files")).toArray();
        for (const QJsonValue &file : files) {
            QString error;
            const UploadItemPtr item = core->openFile(file.toString(), &error);
            // A file that cannot be opened adds its error, and the remaining files are still
            // opened.
            if (item)
                job.uploads.append(item->id);
            else
                job.errors.append(error);
        }
        // When no file opened, uploads is empty and the job ends at once with the collected
        // errors.
        finishIfDone(id);
        return;
    }
    finish(id, QString(), tr("unknown command"));
}

void CommandRunner::startCapture(quint64 id)
{
    if (!jobs.contains(id))
        return;
    // A second capture while one is waiting fails at once instead of being queued.
    if (capturing) {
        finish(id, QString(), tr("another capture is under way"));
        return;
    }
    const QJsonObject &request = jobs[id].request;
    capturing = id;
    Grabber *grabber = core->grabber();
    // The grabber's cursor setting changes for this capture only; restoreCursor puts it back on
    // each path that ends the capture.
    savedCursor = grabber->captureCursor();
    grabber->setCaptureCursor(request.value(QStringLiteral("cursor")).toBool(true));
    const QString mode = request.value(QStringLiteral("mode")).toString();
    // Every capture delivers an item (null when the screen could not be read), a moment
    // later when a balloon had to be taken down first; a region one only once it is chosen.
    if (mode == QLatin1String("full"))
        core->grabScreen();
    else if (mode == QLatin1String("window"))
        core->grabWindow();
    else
        core->grabRect();
}

void CommandRunner::restoreCursor()
{
    core->grabber()->setCaptureCursor(savedCursor);
}

bool CommandRunner::claim(const UploadItemPtr &item)
{
    if (!capturing)
        return false;
    // capturing is cleared first, so later signals from the same capture are ignored.
    const quint64 id = std::exchange(capturing, 0);
    restoreCursor();
    const auto image = ImageItem::cast(item);
    if (!image || image->image.isNull()) {
        fail(id, tr("the screen could not be captured"));
        return true;
    }
    // A copy of the request, because the branches below can remove the job through finish.
    const QJsonObject request = jobs.value(id).request;
    const QString target = request.value(QStringLiteral("target")).toString();
    if (target == QLatin1String("save")) {
        const QString path = request.value(QStringLiteral("path")).toString();
        // Written aside and renamed: a failed write leaves no broken file under the name.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && image->image.save(&file, "PNG") && file.commit())
            finish(id, QDir::toNativeSeparators(path), QString());
        else
            fail(id, tr("%1 could not be written: %2")
                         .arg(QDir::toNativeSeparators(path), file.errorString()));
    } else if (target == QLatin1String("clipboard")) {
        if (Platform::instance()->imageClipboard()->setImage(image->image))
            finish(id, QString(), QString());
        else
            fail(id, tr("another program is using the clipboard"));
    } else {
        // For the upload target the job waits on this item's id until onUploadFinished reports it,
        // and only then ends.
        jobs[id].uploads.append(item->id);
        core->publish(item);
    }
    return true;
}

void CommandRunner::onCaptureFailed(const QString &message)
{
    if (!capturing)
        return;
    const quint64 id = std::exchange(capturing, 0);
    restoreCursor();
    // The core has shown the balloon already.
    finish(id, QString(), message);
}

void CommandRunner::onCaptureCancelled()
{
    if (!capturing)
        return;
    const quint64 id = std::exchange(capturing, 0);
    restoreCursor();
    finish(id, QString(), tr("the capture was cancelled"));
}

void CommandRunner::onUploadFinished(const UploadResult &result, const QString &provider)
{
    for (auto it = jobs.begin(); it != jobs.end(); ++it) {
        // Only the job that owns this result's id reacts; results for items that no command
        // started fall through the loop.
        if (!it->uploads.removeOne(result.id))
            continue;
        if (result.failed()) {
            // The reason falls back from errorText to description and then to the status: status
            // 503 gives "HTTP status 503", and 0 or less gives "no answer".
            QString reason = result.errorText.isEmpty() ? result.description : result.errorText;
            if (reason.isEmpty())
                reason =
                    result.status > 0 ? tr("HTTP status %1").arg(result.status) : tr("no answer");
            it->errors.append(provider.isEmpty()
                                  ? tr("upload failed: %1").arg(reason)
                                  : tr("upload to %1 failed: %2").arg(provider, reason));
        } else {
            // The first image's link goes into the output.
            it->links.append(result.images.first().link.toString());
        }
        finishIfDone(it.key());
        return;
    }
}

void CommandRunner::finishIfDone(quint64 id)
{
    // A copy, because finish removes the entry.
    const Job job = jobs.value(id);
    if (!job.uploads.isEmpty())
        return;
    // Links and errors are each written one per line; ok is true only when there are no errors, so
    // a job with one link and one error reports not ok and carries both texts.
    finish(id, job.links.join(QLatin1Char('\n')), job.errors.join(QLatin1Char('\n')));
}

// The balloon text starts with a capital letter ("could not" becomes "Could not"), while the
// reported error keeps its original first letter.
void CommandRunner::fail(quint64 id, const QString &error)
{
    // A command started from a desktop shortcut has no terminal to show its error in.
    core->notifyProblem(tr("%1 - Capture failed").arg(QCoreApplication::applicationName()),
                        error.left(1).toUpper() + error.mid(1));
    finish(id, QString(), error);
}

void CommandRunner::finish(quint64 id, const QString &output, const QString &error)
{
    // A job that has already finished, or was never started, is ignored, so each id reports done
    // at most once.
    if (!jobs.remove(id))
        return;
    QJsonObject outcome;
    outcome.insert(QStringLiteral("ok"), error.isEmpty());
    outcome.insert(QStringLiteral("output"), output);
    outcome.insert(QStringLiteral("error"), error);
    Q_EMIT done(id, outcome);
}
