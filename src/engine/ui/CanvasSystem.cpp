/*
 * Flattens the hierarchies of the root canvases into one list of elements in drawing order, then
 * paints that list forwards and raycasts it backwards. Pointer input is raycast against the list,
 * and the hit object's parents are searched for a component that handles the event. Painting and
 * raycasting first call EnsureLayout, which rebuilds the list when the scene, the screen size or
 * the count of handler calls has moved on. Press, drag and hover state is kept per pointer id
 * between calls.
 */
#include "engine/ui/CanvasSystem.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FrameReadout.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "engine/render/UiDrawList.h"

namespace engine {

ENGINE_REGISTER_SCENE_SYSTEM(engine::CanvasSystem, 500);

namespace {

bool Usable(const Component* c) { return c && c->isActiveAndEnabled(); }

// Pointer handlers may change anything; a layout made before one ran is not reused.
uint64_t g_handlerCalls = 0;

// The nearest object, from `o` up, with an active component handling I.
template <class I>
SceneObject* HandlerObject(SceneObject* o) {
  for (; o; o = o->parentObject()) {
    // An inactive or destroyed object is passed over, not the end of the search: its parents may
    // still handle the event.
    if (!o->activeInHierarchy() || o->destroyed()) continue;
    for (const auto& c : o->components())
      if (dynamic_cast<I*>(c.get()) && Usable(c.get())) return o;
  }
  return nullptr;
}

// Calls every active handler of I on the object; false if there was none.
template <class I, class F>
bool Execute(SceneObject* o, F&& f) {
  if (!o || !o->activeInHierarchy() || o->destroyed()) return false;
  bool any = false;
  // Handlers may add or remove components: iterate over a snapshot.
  std::vector<Ref<Component>> comps;
  for (const auto& c : o->components()) comps.emplace_back(c.get());
  for (auto& ref : comps) {
    Component* c = ref.get();
    // Asked again just before each call, because an earlier handler in this loop may have disabled
    // the component.
    if (!Usable(c)) continue;
    if (I* h = dynamic_cast<I*>(c)) {
      any = true;
      // Counted whether or not the handler changes anything, so the next EnsureLayout after it
      // lays out again.
      ++g_handlerCalls;
      Scene::Guard(*c, "pointer event", [&] { f(*h); });
    }
  }
  return any;
}

// The object itself comes first and the topmost parent last; null gives an empty list.
std::vector<SceneObject*> Chain(SceneObject* o) {
  std::vector<SceneObject*> out;
  for (; o; o = o->parentObject()) out.push_back(o);
  return out;
}

// Rects are min x, min y, max x, max y. Disjoint ones give a min above the max: 0 to 100 and 150
// to 200 in x become 150 to 100, which no point passes in Raycast.
glm::vec4 Intersect(glm::vec4 a, glm::vec4 b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.z, b.z), std::min(a.w, b.w)};
}

// The renderer draws what the canvases build, without knowing them.
[[maybe_unused]] const bool g_overlayInstalled = [] {
  Renderer::SetOverlayBuilder([](Scene& scene, UiDrawList& list) {
    // The canvases go into the list before the frame readout, so the readout is painted after
    // them.
    scene.System<CanvasSystem>().BuildDrawList(list);
    FrameReadout::Paint(list);
  });
  return true;
}();

}  // namespace

void CanvasSystem::Visit(SceneObject& o, const UiLayout& parent, float alpha, bool blocks, bool clip,
                         glm::vec4 clipRect) {
  // Returning here leaves out the whole branch below the object as well. The alpha, blocking and
  // clip arguments are passed by value, so what one branch changes never reaches its siblings.
  if (!o.activeInHierarchy() || o.destroyed()) return;
  // A layout group sizes and places what it holds before anything below is laid out.
  if (LayoutGroup* lg = o.GetComponent<LayoutGroup>(); Usable(lg)) lg->Apply();
  // Elements are reused from one layout to the next, so a steady canvas lays out without
  // allocating; `e` is filled before the children are visited (they may grow the list).
  const size_t index = used_++;
  if (index == elements_.size()) elements_.emplace_back();
  Element& e = elements_[index];
  e.object = &o;
  e.graphics.clear();
  // Only a canvas reached without a valid parent layout takes its layout from itself; one nested
  // in another canvas is placed by its parent like other elements. An object without a
  // RectTransform hands its parent's layout on unchanged.
  if (o.GetComponent<Canvas>() && !parent.valid) {
    e.layout = RectTransform::LayoutOf(o);
  } else {
    const RectTransform* rt = o.GetComponent<RectTransform>();
    e.layout = rt ? RectTransform::ChildLayout(parent, o) : parent;
  }
  for (const auto& c : o.components()) {
    if (c->destroyed()) continue;
    if (CanvasGroup* g = ComponentCast<CanvasGroup>(c.get())) {
      if (!g->enabled()) continue;
      // Drops what was inherited from above before this group's own values are applied. The clip
      // is left as it is, so such a group stays inside its scroll view.
      if (g->ignoreParentGroups) {
        alpha = 1;
        blocks = true;
      }
      alpha *= std::clamp(g->alpha, 0.0f, 1.0f);
      blocks = blocks && g->blocksRaycasts;
    } else if (Graphic* g = ComponentCast<Graphic>(c.get()); g && g->enabled()) {
      e.graphics.push_back(g);
    }
  }
  e.alpha = alpha;
  e.blocksRaycasts = blocks;
  e.clip = clip;
  e.clipRect = clipRect;
  // Copied because visiting the children may grow elements_, which would leave `e` dangling.
  const UiLayout layout = e.layout;

  // Children of a scroll view's viewport show only inside it.
  if (std::find(viewports_.begin(), viewports_.end(), &o) != viewports_.end()) {
    UiRect r = layout.ScreenBounds();
    glm::vec4 rect{r.min.x, r.min.y, r.max.x, r.max.y};
    // Set after the element was recorded, so a viewport's own graphics are clipped only by
    // viewports above it, while its children are held to the overlap of them all.
    clipRect = clip ? Intersect(clipRect, rect) : rect;
    clip = true;
  }
  Transform& t = o.transform();
  // Children follow their parent in the list, and later siblings follow earlier ones, so they draw
  // on top and are hit first.
  for (int i = 0; i < t.childCount(); ++i) Visit(t.GetChild(i)->object(), layout, alpha, blocks, clip, clipRect);
}

void CanvasSystem::EnsureLayout() {
  if (!layoutValid_ || layoutChange_ != scene().changeCount() || layoutHandlers_ != g_handlerCalls ||
      layoutScreen_ != Screen::size())
    UpdateLayout();
}

void CanvasSystem::UpdateLayout() {
  used_ = 0;
  viewports_.clear();
  auto live = [](Component* c) {
    return !c->destroyed() && !c->object().destroyed() && c->object().activeInHierarchy();
  };
  std::vector<Canvas*> roots;
  for (Component* c : scene().ComponentsOfType<Canvas>()) {
    auto* canvas = static_cast<Canvas*>(c);
    if (live(c) && canvas->enabled() && canvas->isRootCanvas()) roots.push_back(canvas);
  }
  // Must be gathered before the visits below, which look each object up in viewports_ to decide on
  // clipping.
  for (Component* c : scene().ComponentsOfType<ScrollView>()) {
    auto* s = static_cast<ScrollView*>(c);
    if (live(c) && Usable(s) && s->clip)
      if (RectTransform* v = s->viewRect()) viewports_.push_back(&v->object());
  }
  // A stable sort keeps canvases of equal sortingOrder in the order the scene lists them.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : roots) {
    UiLayout none;
    Visit(c->object(), none, 1.0f, true, false, glm::vec4(0.0f));
  }
  // Cuts off elements left over from a larger earlier layout, which would otherwise still be
  // painted and hit.
  elements_.resize(used_);
  layoutValid_ = true;
  // Stamped after the visits, so changes the layout groups made while being applied do not mark
  // this layout as out of date.
  layoutChange_ = scene().changeCount();
  layoutHandlers_ = g_handlerCalls;
  layoutScreen_ = Screen::size();
}

void CanvasSystem::BuildDrawList(UiDrawList& out) {
  EnsureLayout();
  for (const Element& e : elements_) {
    // Fully faded elements are not painted, but Raycast does not look at alpha: blocksRaycasts is
    // what stops them from being hit.
    if (e.graphics.empty() || e.alpha <= 0.0f) continue;
    out.SetClip(e.clip, e.clipRect);
    UiPaintContext ctx{out, e.layout, e.alpha};
    for (Graphic* g : e.graphics) Scene::Guard(*g, "Paint", [&] { g->Paint(ctx); });
  }
}

// Walks the list from its end, so the first match is the element drawn last. One graphic with
// raycastTarget is enough to make the whole element's rect count. Points exactly on the clip's
// edge are still inside.
SceneObject* CanvasSystem::Raycast(glm::vec2 screen) {
  EnsureLayout();
  for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
    const Element& e = *it;
    if (!e.blocksRaycasts) continue;
    bool target = false;
    for (Graphic* g : e.graphics) target = target || g->raycastTarget;
    if (!target) continue;
    if (e.clip &&
        (screen.x < e.clipRect.x || screen.y < e.clipRect.y || screen.x > e.clipRect.z || screen.y > e.clipRect.w))
      continue;
    glm::vec2 local;
    if (e.layout.ToLocal(screen, local) && e.layout.rect.Contains(local)) return e.object;
  }
  return nullptr;
}

// Creates the entry on first use, so callers that must not bring a pointer into being look in
// pointers_ themselves.
CanvasSystem::PointerState& CanvasSystem::State(int pointerId) {
  auto it = pointers_.find(pointerId);
  if (it == pointers_.end()) {
    it = pointers_.emplace(pointerId, PointerState{}).first;
    it->second.data.pointerId = pointerId;
  }
  return it->second;
}

const PointerEventData* CanvasSystem::Pointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second.data;
}

// The ids come out in ascending order, as the map keeps them.
std::vector<int> CanvasSystem::PressedPointers() const {
  std::vector<int> out;
  for (const auto& [id, p] : pointers_)
    if (p.pressed) out.push_back(id);
  return out;
}

// Only objects that are in one chain and not the other are told. Moving from one button to another
// in the same panel sends exit to the first and enter to the second, and nothing to the panel.
// Exits run from the innermost object outwards, enters from the outermost inwards.
void CanvasSystem::UpdateHover(PointerState& p, SceneObject* hit) {
  SceneObject* old = p.hovered.get();
  if (old == hit) return;
  std::vector<SceneObject*> oldChain = Chain(old), newChain = Chain(hit);
  // Stored before any handler runs, so handlers already see the new element in pointerEnter.
  p.hovered = hit;
  p.data.pointerEnter = hit;
  for (SceneObject* o : oldChain)
    if (std::find(newChain.begin(), newChain.end(), o) == newChain.end())
      Execute<IPointerExitHandler>(o, [&](IPointerExitHandler& h) { h.OnPointerExit(p.data); });
  for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
    if (std::find(oldChain.begin(), oldChain.end(), *it) == oldChain.end())
      Execute<IPointerEnterHandler>(*it, [&](IPointerEnterHandler& h) { h.OnPointerEnter(p.data); });
}

void CanvasSystem::PointerDown(int id, glm::vec2 screen) {
  PointerState& p = State(id);
  if (p.pressed) PointerUp(id, p.data.position);  // a press we never saw end
  PointerEventData& d = p.data;
  d.delta = glm::vec2(0.0f);
  d.position = screen;
  d.pressPosition = screen;
  d.dragging = false;
  // Reset for each press, before the potential-drag handlers run below, so a handler that clears
  // it affects this press only.
  d.useDragThreshold = true;
  d.eligibleForClick = true;
  SceneObject* hit = Raycast(screen);
  UpdateHover(p, hit);
  p.pressed = true;
  d.rawPointerPress = hit;
  SceneObject* press = HandlerObject<IPointerDownHandler>(hit);
  if (press)
    Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
  else
    press = HandlerObject<IPointerClickHandler>(hit);
  d.pointerPress = press;
  // Searched for separately from the pressed object, so a button inside a scroll view can be
  // pressed while the scroll view waits for a drag.
  SceneObject* drag = HandlerObject<IDragHandler>(hit);
  d.pointerDrag = drag;
  if (drag)
    Execute<IInitializePotentialDragHandler>(
        drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void CanvasSystem::PointerMove(int id, glm::vec2 screen) {
  PointerState& p = State(id);
  PointerEventData& d = p.data;
  // Measured from the last known position, so it has to be taken before the position is
  // overwritten.
  d.delta = screen - d.position;
  d.position = screen;
  // Fingers exist only while down; the mouse hovers.
  if (id == PointerEventData::kMouse || p.pressed) UpdateHover(p, Raycast(screen));
  if (!p.pressed) return;
  SceneObject* drag = d.pointerDrag.get();
  if (!drag) return;
  if (!d.dragging) {
    // Scaled by pixel density so the distance feels alike on dense screens: at a density of 2 the
    // pointer has to move 20 pixels.
    float threshold = kDragThreshold * Screen::pixelDensity();
    if (d.useDragThreshold && glm::length(screen - d.pressPosition) < threshold) return;
    d.dragging = true;
    Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
    // A drag that belongs to another object (a scroll view under a button) takes the press over.
    SceneObject* press = d.pointerPress.get();
    // An object that drags itself keeps its press, and so may still be clicked on release.
    if (press && press != drag) {
      Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
      d.eligibleForClick = false;
      d.pointerPress = nullptr;
      d.rawPointerPress = nullptr;
    }
  }
  // The move that starts a drag also sends its first drag event. The target is read again because
  // the begin-drag and up handlers have run since.
  if (d.pointerDrag) Execute<IDragHandler>(d.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(d); });
}

void CanvasSystem::PointerUp(int id, glm::vec2 screen) {
  auto it = pointers_.find(id);
  if (it == pointers_.end() || !it->second.pressed) return;
  // A release somewhere new counts as a move first, so hover and drag handlers see the final
  // position before the up event.
  if (it->second.data.position != screen) PointerMove(id, screen);
  PointerState& p = pointers_.at(id);
  PointerEventData& d = p.data;
  SceneObject* press = d.pointerPress.get();
  // Found before the up handlers run, so what they move or hide does not change whether this
  // release is a click.
  SceneObject* hit = Raycast(screen);
  if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
  // The release may land on another child of the pressed object, as long as the nearest click
  // handler from there up is the same object.
  if (press && d.eligibleForClick && HandlerObject<IPointerClickHandler>(hit) == press) {
    const double now = Time::unscaledTime();
    // Clicks less than 0.3 seconds after the previous one add up: at 10.0, 10.2 and 10.6 seconds
    // the counts are 1, 2 and 1.
    d.clickCount = now - d.clickTime < 0.3f ? d.clickCount + 1 : 1;
    d.clickTime = now;
    Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  }
  if (d.dragging && d.pointerDrag)
    Execute<IEndDragHandler>(d.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  // Cleared only after the up, click and end-drag handlers, which still read the press and drag
  // objects from the event data.
  p.pressed = false;
  d.dragging = false;
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.eligibleForClick = false;
  // A lifted finger leaves whatever it was over, so the exit events go out before its entry is
  // erased. The mouse keeps its entry, and with it the hover and click count.
  if (id != PointerEventData::kMouse) {
    UpdateHover(p, nullptr);
    pointers_.erase(id);
  }
}

void CanvasSystem::CancelPointer(int id) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  PointerEventData& d = it->second.data;
  // Has to come before PointerUp, which would otherwise send a click. Passing the stored position
  // means no extra move; up and end-drag events are still delivered.
  d.eligibleForClick = false;
  if (it->second.pressed) PointerUp(id, d.position);
}

void CanvasSystem::Scroll(glm::vec2 screen, glm::vec2 wheelDelta) {
  PointerState& p = State(PointerEventData::kMouse);
  p.data.position = screen;
  p.data.scrollDelta = wheelDelta;
  SceneObject* target = HandlerObject<IScrollHandler>(Raycast(screen));
  if (target) Execute<IScrollHandler>(target, [&](IScrollHandler& h) { h.OnScroll(p.data); });
  // Cleared after the handlers so that later mouse events do not carry an old wheel movement.
  p.data.scrollDelta = glm::vec2(0.0f);
}

}  // namespace engine
