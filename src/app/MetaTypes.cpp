/*
 * Registers the value types that queued signals carry across threads under the names those
 * connections use, so Qt can copy them; it must run before such connections deliver them.
 */
#include "app/MetaTypes.h"

#include "app/ChatId.h"
#include "app/Thumbnail.h"
#include "app/UploadItem.h"
#include "pipeline/UploadResult.h"

#include <QImage>
#include <QMap>

void registerMetaTypes()
{
    qRegisterMetaType<UploadResult>("UploadResult");
    qRegisterMetaType<ChatId>("ChatId");
    qRegisterMetaType<UploadItemPtr>("UploadItemPtr");
    qRegisterMetaType<Thumbnail>("Thumbnail");
    qRegisterMetaType<QMap<qint64, QImage>>("QMap<qint64,QImage>");
}
