#pragma once
// A small UI world for the tests: a canvas on a screen of a chosen size, boxes with images on it, the
// event system, and pointer input given in canvas units.
#include <string>
#include <vector>

#include "platform/core/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Screen.h"

namespace platform::uitest {

class UiScene {
public:
    explicit UiScene(int width = 1920, int height = 1080, float density = 1.0f) {
        Screen::Set(world, width, height, density);
        canvasObject = world.CreateGameObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }

    /// A child of parent (the canvas when null) centred at pos with an Image.
    GameObject* AddBox(const std::string& name, Vector2 pos, Vector2 size, GameObject* parent = nullptr,
                       bool raycastTarget = true) {
        GameObject* g = world.CreateGameObject(name, parent ? parent : canvasObject);
        g->GetTransform().anchoredPosition = pos;
        g->GetTransform().sizeDelta = size;
        g->AddComponent<Image>()->raycastTarget = raycastTarget;
        return g;
    }

    CanvasScaler Scaler() const {
        const Screen::State& s = Screen::Of(const_cast<World&>(world));
        return CanvasScaler(Vector2{static_cast<float>(s.width), static_cast<float>(s.height)});
    }
    /// Top-left pixel of a canvas point, as the script commands give it.
    Vector2 Pixel(Vector2 canvasPoint) const { return Scaler().CanvasToPixel(canvasPoint); }
    /// Bottom-left screen point of a canvas point, as pointer events carry it.
    Vector2 ScreenPoint(Vector2 canvasPoint) const { return Scaler().CanvasToScreen(canvasPoint); }

    void Down(Vector2 canvasPoint) {
        events.PointerDown(Pixel(canvasPoint));
        world.Tick();
    }
    void Move(Vector2 canvasPoint) {
        events.PointerMove(Pixel(canvasPoint));
        world.Tick();
    }
    void Up(Vector2 canvasPoint) {
        events.PointerUp(Pixel(canvasPoint));
        world.Tick();
    }

    World world;
    EventSystem events{world};  // declared after the World: it goes first
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

/// Writes "name:event" for every pointer event it receives.
class EventRecorder : public Component,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerClickHandler,
                      public IPointerEnterHandler,
                      public IPointerExitHandler {
public:
    std::vector<std::string>* journal = nullptr;
    std::string name;

    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }

protected:
    void Note(const char* what) {
        if (journal)
            journal->push_back(name + ":" + what);
    }
};

/// A recorder that also takes drags; it may follow the pointer and stop being a raycast target while
/// it is dragged, as a loop icon does.
class DragRecorder : public EventRecorder,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    bool followPointer = false;
    bool hideFromRaycastWhileDragged = false;

    void OnBeginDrag(PointerEventData&) override {
        Note("beginDrag");
        if (hideFromRaycastWhileDragged)
            GetComponent<Image>()->raycastTarget = false;
    }
    void OnDrag(PointerEventData& e) override {
        Note("drag");
        if (!followPointer)
            return;
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(
                GetGameObject().GetParent()->GetTransform(), e.position, e.pressEventCamera, local))
            GetTransform().anchoredPosition = local;
    }
    void OnEndDrag(PointerEventData&) override {
        Note("endDrag");
        if (hideFromRaycastWhileDragged)
            GetComponent<Image>()->raycastTarget = true;
    }
};

}  // namespace platform::uitest
