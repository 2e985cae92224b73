/*
 * Builds a ShareNet on the service thread, using that thread's network manager.
 */
#include "pipeline/ShareNetTask.h"

#include "pipeline/ShareNet.h"

ShareNetTask::ShareNetTask(Providers *providers) : providers(providers) {}

QObject *ShareNetTask::create(QNetworkAccessManager *net, QObject *parent)
{
    return new ShareNet(providers, net, parent);
}
