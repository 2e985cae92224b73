#pragma once

#include "platform/IPeerCredentials.h"

// The peer's user id as the kernel recorded it when the peer connected (SO_PEERCRED).
class UnixPeerCredentials : public IPeerCredentials
{
public:
    bool isSameUser(std::intptr_t descriptor) const override;
};
