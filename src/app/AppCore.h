#pragma once

#include <QObject>

// Owns every long-lived part of the running program.
class AppCore : public QObject
{
    Q_OBJECT
public:
    explicit AppCore(QObject *parent = nullptr);
    ~AppCore() override;

    // Ends the background thread; called before the core is deleted.
    void stopServiceThread();
};
