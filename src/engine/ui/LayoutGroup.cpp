/*
 * Rewrites the rect fields of the child elements so that they stand in a line inside the group's
 * own rect. One pass over the children advances a running distance, reducing each child's anchors
 * and size delta to a plain size before giving it new ones. That distance plus the end padding
 * becomes the group's own length when fitContent is set.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Fields.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::LayoutGroup);

void LayoutGroup::Describe(Fields& f) {
  f("direction", direction);
  f("spacing", spacing);
  f("padding", padding);
  f("childAlignment", childAlignment);
  f("controlChildSize", controlChildSize);
  f("fitContent", fitContent);
  f.Require(direction == "vertical" || direction == "horizontal", "direction",
            "expected \"vertical\" or \"horizontal\"");
  f.Require(childAlignment == "start" || childAlignment == "center" || childAlignment == "end", "childAlignment",
            "expected \"start\", \"center\" or \"end\"");
}

void LayoutGroup::Apply() {
  RectTransform* self = GetComponent<RectTransform>();
  if (!self) return;
  const bool vertical = direction == "vertical";
  const float padLeft = padding.x, padRight = padding.y, padTop = padding.z, padBottom = padding.w;
  float along = vertical ? padTop : padLeft;
  int placed = 0;
  glm::vec2 own = self->rect().size();
  float crossAlign = childAlignment == "center" ? 0.5f : childAlignment == "end" ? 1.0f : 0.0f;
  for (Transform* t : transform().children()) {
    SceneObject& child = t->object();
    // Skipped children take no room and no spacing, as the gap below is added only before the
    // second and later placed ones.
    if (!child.activeSelf()) continue;
    RectTransform* rt = child.GetComponent<RectTransform>();
    if (!rt) continue;
    if (placed++ > 0) along += spacing;
    // Children hang from the top-left corner (vertical) or the left edge (horizontal).
    glm::vec2 size = {rt->sizeDelta.x + (rt->anchorMax.x - rt->anchorMin.x) * own.x,
                      rt->sizeDelta.y + (rt->anchorMax.y - rt->anchorMin.y) * own.y};
    if (vertical) {
      float crossSpace = own.x - padLeft - padRight;
      if (controlChildSize) {
        rt->anchorMin = {0, 1};
        rt->anchorMax = {1, 1};
        rt->pivot = {0.5f, 1};
        // Stretched anchors make the width the parent's minus the padding. With a parent of 300
        // and paddings of 20 left and 10 right it is 270, and the offset of 5 puts the edges at 20
        // and 290.
        rt->sizeDelta = {-(padLeft + padRight), size.y};
        rt->anchoredPosition = {(padLeft - padRight) * 0.5f, -along};
      } else {
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->pivot = {0, 1};
        rt->sizeDelta = size;
        // The free space is shared out by crossAlign, and y is negative because it points up while
        // the line runs down.
        rt->anchoredPosition = {padLeft + (crossSpace - size.x) * crossAlign, -along};
      }
      along += size.y;
    } else {
      float crossSpace = own.y - padTop - padBottom;
      if (controlChildSize) {
        rt->anchorMin = {0, 0};
        rt->anchorMax = {0, 1};
        rt->pivot = {0, 0.5f};
        rt->sizeDelta = {size.x, -(padTop + padBottom)};
        // The pivot is at mid-height, so only the difference of the paddings moves the child,
        // upwards when the bottom one is larger.
        rt->anchoredPosition = {along, (padBottom - padTop) * 0.5f};
      } else {
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->pivot = {0, 1};
        rt->sizeDelta = size;
        rt->anchoredPosition = {along, -padTop - (crossSpace - size.y) * crossAlign};
      }
      along += size.x;
    }
  }
  along += vertical ? padBottom : padRight;
  // Children of 40 and 60 with spacing 10 and padding 5 at both ends give 120. Without children
  // only the padding remains.
  if (fitContent) self->SetSizeWithCurrentAnchors(vertical ? 1 : 0, along);
}

}  // namespace engine
