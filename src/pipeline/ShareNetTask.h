#pragma once

#include "pipeline/IServiceTask.h"

class Providers;

// Builds the upload dispatcher on the service thread.
class ShareNetTask : public IServiceTask
{
public:
    explicit ShareNetTask(Providers *providers);
    QObject *create(QNetworkAccessManager *net, QObject *parent) override;

private:
    Providers *providers;
};
