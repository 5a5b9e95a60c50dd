#pragma once
namespace th {
class Registry;
}
// The shared folder's groups of classes, each registered where it lives.
// (shared/trigger/'s CollisionScript is registered by app/, which hands it the
// scenes' pairings: registerCollisionScript.)
void registerServices(th::Registry&);    // shared/services/
void registerDragFamily(th::Registry&);  // shared/drag/
