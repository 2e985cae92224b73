#pragma once

#include <QtPlugin>

// Marks every compiled-in plug-in.
class IPlugin
{
public:
    virtual ~IPlugin() = default;
};

Q_DECLARE_INTERFACE(IPlugin, "io.qel.IPlugin/1.0")
