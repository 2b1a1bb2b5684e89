#pragma once
// The pointer handler interfaces. A component that implements one receives that event when the event
// system finds it on the object under the pointer or on one of that object's parents (see
// EventSystem.h for who receives what and in which order). Each interface is one event.
//
// The keyboard's three, ISubmitHandler, IMoveHandler and IPageHandler, come from the FocusNavigator to the
// object that has the keyboard focus; an object with either of the first two can take the focus (see
// FocusNavigator.h).
#include "platform/ui/PointerEventData.h"

namespace platform {

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

/// Return on the focused object: what a click would do.
class ISubmitHandler {
public:
    virtual ~ISubmitHandler() = default;
    virtual void OnSubmit() = 0;
    /// Whether the keyboard's focus may stop on the object for this handler now (an icon in use, an
    /// ad's banner: no).
    virtual bool Navigable() const { return true; }
};

enum class MoveDirection { LEFT, RIGHT, UP, DOWN };

/// An arrow key on the focused object, before it moves the focus: true when the object used the key (a
/// slider moves its value), which then does not move the focus.
class IMoveHandler {
public:
    virtual ~IMoveHandler() = default;
    virtual bool OnMove(MoveDirection direction) = 0;
};

/// The keys that move through a range in big steps or to its ends.
enum class PageKey { PAGE_UP, PAGE_DOWN, HOME, END };

/// Page Up, Page Down, Home or End on the focused object: true when the object used the key (a slider
/// moves its value ten steps, or to an end).
class IPageHandler {
public:
    virtual ~IPageHandler() = default;
    virtual bool OnPage(PageKey key) = 0;
};

}  // namespace platform
