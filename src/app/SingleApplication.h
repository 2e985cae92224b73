#pragma once

#include <QApplication>

class QLocalServer;

// One running instance per executable and user session. The first process that asks
// becomes the instance and listens on a local socket; later ones hand it a message.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    SingleApplication(int &argc, char **argv);
    ~SingleApplication() override;

    // True when another process is the instance. The first call that finds none makes
    // this process the instance.
    bool isRunning();
    // Hands the message to the running instance; true once that instance has received it.
    // False when this process is (or has just become) the instance.
    bool sendMessage(const QString &message, int timeout);


Q_SIGNALS:
    void messageReceived(const QString &message);

private:
    void onNewConnection();
    bool deliver(const QString &message, int timeout);

    QString name;
    QLocalServer *server = nullptr;
};
