#pragma once

// Marks the registry that observers are attached to.
class IObserverListener
{
public:
    virtual ~IObserverListener() = default;
};
