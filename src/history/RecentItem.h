#pragma once

#include <QPixmap>
#include <QString>
#include <QUrl>

// One row of the recent-uploads list: read from the history or made for a running upload.
class RecentItem
{
public:
    qint64 id = 0; // history row id; 0 until the upload's row is written
    QString pid;
    qint64 cdate = 0;
    qint64 udate = 0; // 0 while running or after a failure
    int width = 0;
    int height = 0;
    qint64 size = 0;
    QString error;
    QString provider;
    QString ext;
    QString file;
    QUrl link;
    QString deletehash;
    QPixmap thumbnail;
    // 0..100 upload progress; 100 for stored rows; below 0 the negated failed status.
    int state = 0;
};
