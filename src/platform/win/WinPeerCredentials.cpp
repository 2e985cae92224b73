/*
 * Decides whether the process at the client end of a named pipe runs as the same user as this
 * process. It takes the client's process id from the pipe, opens that process for limited queries,
 * reads the user SID from both processes' tokens and compares them. Any step that fails gives
 * false.
 */
#include "platform/win/WinPeerCredentials.h"

#include <windows.h>

#include <vector>

namespace {
// The TOKEN_USER block of a process, empty when it cannot be read.
std::vector<unsigned char> tokenUser(HANDLE process)
{
    std::vector<unsigned char> buffer;
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return buffer;
    DWORD size = 0;
    // This first call only asks for the size: it fails for the empty buffer and fills in size.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size > 0) {
        buffer.resize(size);
        if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
            buffer.clear();
    }
    CloseHandle(token);
    return buffer;
}
} // namespace

bool WinPeerCredentials::isSameUser(std::intptr_t descriptor) const
{
    ULONG pid = 0;
    if (!GetNamedPipeClientProcessId(reinterpret_cast<HANDLE>(descriptor), &pid))
        return false;
    HANDLE peer = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!peer)
        return false;
    const std::vector<unsigned char> theirs = tokenUser(peer);
    CloseHandle(peer);
    const std::vector<unsigned char> ours = tokenUser(GetCurrentProcess());
    if (theirs.empty() || ours.empty())
        return false;
    // Each Sid points into its own buffer, so both vectors must stay alive through the comparison.
    return EqualSid(reinterpret_cast<const TOKEN_USER *>(theirs.data())->User.Sid,
                    reinterpret_cast<const TOKEN_USER *>(ours.data())->User.Sid) != 0;
}

std::unique_ptr<IPeerCredentials> createPeerCredentials()
{
    return std::make_unique<WinPeerCredentials>();
}
