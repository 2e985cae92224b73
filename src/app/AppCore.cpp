#include "app/AppCore.h"

AppCore::AppCore(QObject *parent) : QObject(parent) {}

AppCore::~AppCore() = default;

void AppCore::stopServiceThread() {}
