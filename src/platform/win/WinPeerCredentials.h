#pragma once

#include "platform/IPeerCredentials.h"

// The user of the process at the client end of a named pipe, compared by its SID.
class WinPeerCredentials : public IPeerCredentials
{
public:
    bool isSameUser(std::intptr_t descriptor) const override;
};
