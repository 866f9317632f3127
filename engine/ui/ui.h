#pragma once
/// The user interface, in one include:
///   ui_system.h      the service: layout, pointer events, animators, drawing; pointer blockers
///   events.h         pointer event data and handler interfaces (routing table)
///   rect_transform.h rectangles: anchors, pivot, anchored position, size, offsets
///   canvas.h         canvases (sorting), canvas scaling, fade groups
///   graphic.h        images (sprites, colour, alpha hit test) and text (CJK font)
///   selectable.h     buttons and toggles
///   animator.h       window animation controller: states, clips, state-enter behaviours

#include "engine/ui/animator.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"
