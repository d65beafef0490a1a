/*
 * Passes each face-part pointer through the clone map, overwriting it in place.
 */
#include "game/player/Costume.h"

namespace flonkit {

void Costume::RemapReferences(const engine::CloneMap& map) {
    for (engine::GameObject** part : Parts()) *part = map.Remap(*part);
}

}  // namespace flonkit
