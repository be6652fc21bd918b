// Authorization for the web resources that show what users printed: a job's
// page previews and ink figures, and the print preview. They ask what
// PAPPL's Jobs page asks (papplClientHTMLAuthorize: a password of the
// admin group, or the web password), and on the local socket of a server
// with an auth-service, where PAPPL asks nothing, the peer's account must
// pass the same group rule (local_peer.h). Refused clients get their answer
// (401, 403 or the login page) here.
#pragma once

#include <pappl/pappl.h>

namespace inkband::printer_app {

bool AuthorizeJobContent(pappl_client_t* client);

}  // namespace inkband::printer_app
