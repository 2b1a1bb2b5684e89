#pragma once
// PointerEventData: what a pointer handler is told about the pointer (a mouse or one finger).
//
// Positions are screen pixels with the origin at the BOTTOM-LEFT corner of the screen and y up, so that
// a positive y movement is a movement up the screen. (The script commands and screenshots use
// top-left pixels; the event system turns them around when it delivers them.)
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {

class Camera;

struct PointerEventData {
    /// 0 for the mouse and the first finger, then 1, 2, ... for further fingers.
    int pointerId = 0;
    /// Where the pointer is now.
    Vector2 position;
    /// Where the pointer went down.
    Vector2 pressPosition;
    /// The movement since the last event of this pointer.
    Vector2 delta;
    /// True once the movement has passed the drag threshold and a drag has begun.
    bool dragging = false;
    /// True while a release on the pressed object would still count as a click.
    bool eligibleForClick = false;

    /// The raycast target under the pointer now.
    Ref<GameObject> pointerCurrentRaycast;
    /// The object the pointer is over, as told by enter events.
    Ref<GameObject> pointerEnter;
    /// The object that took the press (its press handler, or its click handler).
    Ref<GameObject> pointerPress;
    /// The raycast target hit when the pointer went down.
    Ref<GameObject> rawPointerPress;
    /// The object that receives the drag events of this press.
    Ref<GameObject> pointerDrag;

    /// The camera that saw the press and the one that sees the pointer: always the main camera.
    Camera* pressEventCamera = nullptr;
    Camera* enterEventCamera = nullptr;
};

}  // namespace platform
