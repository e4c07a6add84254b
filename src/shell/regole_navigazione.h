#pragma once
// Which loads the web view may make: a pure decision over the URL, the kind
// of navigation and the server's port, so it can be tested without a display.
#include <cstdint>
#include <string>

namespace quibra {

enum class SceltaNavigazione { Consenti, Annulla, ApriFuori };

// linkCliccato: the user activated a link (not a script or form navigation).
SceltaNavigazione decidiNavigazione(const std::string& url, bool linkCliccato, std::uint16_t port);

// Messages from the page count only while the main frame shows our server's
// own origin (http://127.0.0.1:PORT).
bool origineFidata(const std::string& url, std::uint16_t port);

}  // namespace quibra
