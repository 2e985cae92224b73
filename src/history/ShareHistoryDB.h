#pragma once

#include "app/ChatId.h"
#include "history/RecentItem.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QSet>
#include <QTimer>

class QSqlError;
struct UploadResult;

// "history.db": one row per stored image of every finished upload.
// Writes never wait long for the file: while another process holds it, they queue up in
// order and are retried until they succeed. A damaged or foreign file is set aside under a
// dated name and a fresh one started; a read-only one is replaced by a writable copy.
class ShareHistoryDB : public QObject
{
    Q_OBJECT
public:
    static constexpr int RecentLimit = 1000;
    // How long one statement waits for another process's lock before the queue retries.
    static constexpr int BusyTimeout = 50;      // ms
    static constexpr int FirstRetryDelay = 250; // ms, doubled on each failure
    static constexpr int MaxRetryDelay = 4000;  // ms
    // A queue blocked this long is worth telling the user about.
    static constexpr int StuckAfter = 3000; // ms

    explicit ShareHistoryDB(QObject *parent = nullptr,
                            const QString &connection = QStringLiteral("history"));
    ~ShareHistoryDB() override;

    // 0 when the file is open (its set-up may still wait for a lock), 1 when it cannot be.
    int open(const QString &fileName);
    // True once the table is known to exist in a usable file.
    bool isReady() const { return ready; }
    // One row per image of the result. Returns the new row ids when they were written at
    // once; when the file is busy they are written later and reported through added().
    QList<qint64> add(const UploadResult &result, qint64 date, const QString &fileName,
                      const QByteArray &thumbnail);
    // The newest rows, newest first.
    QList<RecentItem> recent();
    void remove(qint64 id);
    // Operations waiting for the file.
    int pendingWrites() const { return int(queue.size()); }

    QString fileName() const { return path; }
    QString connectionName() const { return connection; }

Q_SIGNALS:
    // The rows of a queued result have been written.
    void added(ChatId id, QList<qint64> rows);
    // The table became usable (after a lock at start, or after a file was replaced).
    void becameReady();
    // Something the user should know about the history file, said once per kind.
    void problem(QString message);

private:
    struct Row
    {
        QString pid;
        int width = 0;
        int height = 0;
        int size = 0;
        QString ext;
        QString link;
        QString deletehash;
    };
    struct Op
    {
        ChatId id;
        qint64 removeId = 0; // a deletion when no rows
        QList<Row> rows;
        qint64 date = 0;
        QString provider;
        QString file;
        QByteArray thumbnail;
        qint64 queuedAt = 0;
        quint64 serial = 0;
    };
    enum class Outcome
    {
        Done,
        Busy,
        Damaged,
        ReadOnly,
        Failed
    };
    enum class Problem
    {
        SetAside,
        Copied,
        Unwritable,
        Locked
    };

    static Outcome outcomeOf(const QSqlError &error);
    bool openConnection();
    void closeConnection();
    Outcome setUp();
    Outcome run(const Op &op, QList<qint64> *ids);
    // Runs queued work; false while some of it waits.
    bool flush();
    void scheduleRetry(Outcome outcome);
    void onRetry();
    // Moves the file out of the way; the name it now has, empty when that failed.
    QString setAside();
    bool replaceReadOnly();
    bool recover(Outcome outcome);
    void report(Problem kind, const QString &message);

    QString connection;
    QString path;
    bool ready = false;
    qint64 openedAt = 0;
    QQueue<Op> queue;
    QTimer retryTimer;
    int retryDelay = FirstRetryDelay;
    QSet<int> reported;
    quint64 serials = 0;
    // The operation add() is writing right now, whose ids it returns itself.
    quint64 direct = 0;
    QList<qint64> *directIds = nullptr;
};
