#pragma once
// The template registry (kind 9, "template"): a template is a stored set of
// components under a name. Its Slot is the position of its component data
// in the component store, SlotData the stored size, Format the type of the
// element it was made from (3 for none and for the predefined ones). The
// template counts as a user (number 0, counted but not listed) of the
// members its components name. An empty registry gets the 13 predefined
// templates at positions 1 to 13.
#include <cstdint>
#include <memory>
#include <string>

#include "collection/collection_view.h"
#include "collection/component_data.h"
#include "registries/registry.h"

namespace kv {

class TTemplateRegistry final : public TRegistry, public ITemplateRegistry {
 public:
  // host: the collection whose component store keeps the templates; none
  // takes the open collection object's.
  explicit TTemplateRegistry(std::string collectionFolder, ICollectionView* host = nullptr);

  void AddPredefinedTemplates() override;
  // The template's position, added now or found; 0 for number 0.
  int32_t AddPredefinedTemplate(int number) override;
  // Stores a copy of data under the name (a template of that name is
  // replaced, keeping its position and users); without keepMembers the copy
  // names no registry member. The position, 0 on failure.
  int32_t AddTemplate(const std::string& name, int32_t element, bool keepMembers, const TComponentData& data);
  // The template's layout in data receives the content of source (its
  // previous components); the store position, -1 on failure.
  int32_t OverwriteTemplate(int32_t position, TComponentData& data, bool allOptions, TComponentData& source);
  // The template's components as stored, into data (none without a slot):
  // they stop counting it (data.UnregisterMembers()) once the template no
  // longer names them, so a crash between leaves a use too many, never a
  // member deleted that the stored template still names.
  void LoadStoredTemplate(int32_t position, TComponentData& data);
  // Imposes the template on its elements or, when asked and so chosen,
  // detaches it from them; then deletes it.
  void DeleteMember(int32_t position, bool confirm) override;

 private:
  ICollectionView& Host();
  ICollectionView* host_;
};

// The overwriting of a template member's components through any template
// registry (the element window saves template edits this way).
int32_t OverwriteTemplateData(IRegistry& templates, int32_t member, TComponentData& data, bool allOptions,
                              TComponentData& source);

}  // namespace kv
