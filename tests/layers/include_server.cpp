// Includes a header of the server layer. It builds for a target that links
// the server and must not build for one that links only the layers below.
#include "server/pagina.h"

int quibraLayersProbe() { return 0; }
