#pragma once
namespace th {
class Registry;
}
// The shared folder's three groups of classes, each registered where it lives.
void registerServices(th::Registry&);           // shared/services/
void registerDragFamily(th::Registry&);         // shared/drag/
void registerTriggerAttachment(th::Registry&);  // shared/trigger/
