#pragma once

class QString;

// The one way the program hands an address to the desktop.
namespace Shell {

// Opens a web address or a mail link with the user's default handler, started
// from the application directory. A failure (no handler, a handler that will
// not start) is not reported: the caller carries on as if it had worked.
void openAddress(const QString &address);

} // namespace Shell
