#include "collection/component_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <vector>

#include "collection/component_data.h"
#include "collection/component_test_host.h"
#include "foundation/codecs.h"
#include "foundation/stepwise_change.h"
#include "testing/scripted_dialogs.h"
#include "testing/temp_folder.h"

namespace kv {
namespace {

std::string U16(uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); }

class ComponentStoreTest : public ::testing::Test {
 protected:
  ComponentStoreTest() {
    host.SetFolder(folder.Path().string());
    // A new component file: the empty slot at position 0 that no element uses.
    TTempFolder::Write(File(), U16(54321) + U16(0));
    TItemInfo none{};
    none.ComponentPosition = -1;
    host.infos[3] = none;
  }
  // A refused save stops the writes of its session: the next test is a
  // session of its own.
  ~ComponentStoreTest() override { ResumeWrites(); }
  std::string File() { return folder / "info/compon.dat"; }
  std::string Bytes() { return TTempFolder::Read(File()); }
  // An element with a text and an image component.
  void Fill(TComponentData& d) {
    d.ParentElement = 3;
    d.AddComponent(1, ctText);
    d.SetHyperlink(1, 17);
    d.AddComponent(2, ctImage);
    d.SetComponentBounds(2, 50, 40, 100, 80);
  }
  TTempFolder folder;
  testing::TScriptedMessageBox box;
  TTestComponentHost host;
};

TEST_F(ComponentStoreTest, SlotBytesAndRoundTrip) {
  TComponentData d(&host);
  Fill(d);
  d.Parameters.Category = 0x01020304;
  d.Save(3);
  EXPECT_FALSE(d.Modified);
  const TItemInfo info = host.infos[3];
  EXPECT_EQ(int(info.ComponentPosition), 4);
  const uint16_t payload = 4 + 1 + 2 + 39 + (3 + 34) + (3 + 25);
  EXPECT_EQ(int(info.ComponentSize), payload);
  const std::string b = Bytes();
  ASSERT_EQ(b.size(), 4u + 4 + payload);
  EXPECT_EQ(LoadLE<uint16_t>(&b[4]), 54321);
  EXPECT_EQ(LoadLE<uint16_t>(&b[6]), payload);
  EXPECT_EQ(LoadLE<int32_t>(&b[8]), 3);      // element
  EXPECT_EQ(uint8_t(b[12]), 2);              // count
  EXPECT_EQ(LoadLE<uint16_t>(&b[13]), 39);   // parameter size
  EXPECT_EQ(LoadLE<int32_t>(&b[15 + 19]), 0x01020304);  // Category at 19
  EXPECT_EQ(uint8_t(b[15 + 23]), 1);         // Scaled
  EXPECT_EQ(uint8_t(b[54]), ctText);
  EXPECT_EQ(LoadLE<uint16_t>(&b[55]), 34);
  EXPECT_EQ(LoadLE<int32_t>(&b[57 + 9]), 17);  // hyperlink
  EXPECT_EQ(uint8_t(b[91]), ctImage);

  TComponentData back(&host);
  EXPECT_TRUE(back.LoadElement(3));
  EXPECT_FALSE(back.Modified);
  ASSERT_EQ(back.ComponentNo, 2);
  EXPECT_EQ(back.GetComponentHyperlink(1), 17);
  EXPECT_EQ(back.GetLeft(2), 50);
  EXPECT_EQ(back.GetHeight(2), 80);
  EXPECT_EQ(int(back.Parameters.Category), 0x01020304);
  EXPECT_EQ(back.Slots[2].Record, d.Slots[2].Record);
  EXPECT_TRUE(box.Texts().empty());
}

TEST_F(ComponentStoreTest, GrowthAppendsShrinkRewritesInPlace) {
  TComponentData d(&host);
  Fill(d);
  d.Save(3);
  const TItemInfo first = host.infos[3];
  d.AddComponent(3, ctSound);
  d.Save(3);
  const TItemInfo grown = host.infos[3];
  EXPECT_EQ(int(grown.ComponentPosition), 4 + 4 + first.ComponentSize);  // appended
  EXPECT_EQ(int(grown.ComponentSize), int(first.ComponentSize) + 3 + 48);
  EXPECT_EQ(LoadLE<uint16_t>(&Bytes()[4]), 54321);  // the old slot stays
  const size_t size = Bytes().size();
  d.DeleteComponent(3);
  d.DeleteComponent(2);
  d.Save(3);
  const TItemInfo shrunk = host.infos[3];
  EXPECT_EQ(int(shrunk.ComponentPosition), int(grown.ComponentPosition));
  EXPECT_EQ(int(shrunk.ComponentSize), int(grown.ComponentSize));  // keeps the larger size
  EXPECT_EQ(Bytes().size(), size);
  EXPECT_EQ(LoadLE<uint16_t>(&Bytes()[grown.ComponentPosition + 2]), 4 + 1 + 2 + 39 + 3 + 34);
  TComponentData back(&host);
  back.LoadElement(3);
  EXPECT_EQ(back.ComponentNo, 1);
  // Unchanged data is not written at all.
  const int writes = host.infoWrites;
  back.Save(3);
  EXPECT_EQ(host.infoWrites, writes);
}

TEST_F(ComponentStoreTest, WrongMarkerOnSaveAppendsOnLoadClearsThePosition) {
  TComponentData d(&host);
  Fill(d);
  host.infos[3].ComponentPosition = 1;  // not a marker
  host.infos[3].ComponentSize = 500;
  d.Save(3);
  EXPECT_EQ(int(host.infos[3].ComponentPosition), 4);
  EXPECT_NE(box.Texts().at(0).find("Writing at illegal location to "), std::string::npos);
  box.Clear();

  TComponentData back(&host);
  int32_t position = 2;
  back.LoadComponentData(3, File(), position);
  EXPECT_EQ(position, -1);
  EXPECT_TRUE(back.Modified);
  ASSERT_EQ(box.Texts().size(), 2u);
  EXPECT_EQ(box.Texts()[0].rfind("Wrong component buffer marker\n   File=", 0), 0u);
  EXPECT_NE(box.Shown()[0].Url, "");
  EXPECT_EQ(box.Texts()[1], "Wrong component data pointer at element #3");
}

TEST_F(ComponentStoreTest, SlotLengthPastTheFileIsNotTrusted) {
  TTempFolder::Write(File(), U16(54321) + U16(0) + U16(54321) + U16(200) + std::string(20, '\0'));
  TComponentData d(&host);
  int32_t position = 4;
  d.LoadComponentData(3, File(), position);
  EXPECT_EQ(position, -1);
  EXPECT_EQ(d.ComponentNo, 0);
  EXPECT_TRUE(d.Modified);
  ASSERT_FALSE(box.Texts().empty());
  EXPECT_EQ(box.Texts()[0],
            "Cannot load the component buffer\n   File=" + File() + "\n   Position=4 set to zero\n   Element=3");
}

// A held store is read through a window: loads in the order of the slots,
// backwards and jumping about each give the slot as saved, and a slot that
// runs past the end of the file is refused as it is without the hold.
TEST_F(ComponentStoreTest, LoadsThroughAHeldStoreGiveWhatTheFileHolds) {
  TComponentData d(&host);
  Fill(d);
  constexpr int kSlots = 3000;  // about 300 KB: the window grows several times
  std::vector<int32_t> positions;
  for (int32_t i = 0; i < kSlots; ++i) {
    d.SetHyperlink(1, i);
    d.SetModified(true);
    host.infos[3].ComponentPosition = -1;  // each save a slot of its own
    d.Save(3);
    const int32_t position = host.infos[3].ComponentPosition;  // a packed field
    positions.push_back(position);
  }
  const auto cut = static_cast<int32_t>(Bytes().size());
  TTempFolder::Write(File(), Bytes() + U16(54321) + U16(200) + std::string(20, '\0'));
  std::vector<int> forward(kSlots), backward(kSlots), jumping(kSlots);
  for (int i = 0; i < kSlots; ++i) {
    forward[i] = i;
    backward[i] = kSlots - 1 - i;
    jumping[i] = i * 7919 % kSlots;
  }
  for (const auto* order : {&forward, &backward, &jumping}) {
    TComponentStoreReadHold hold(File());
    for (int i : *order) {
      TComponentData back(&host);
      int32_t at = positions[i];
      back.LoadComponentData(3, File(), at);
      ASSERT_EQ(at, positions[i]);
      ASSERT_EQ(back.GetComponentHyperlink(1), i) << "slot " << i;
    }
    TComponentData damaged(&host);
    int32_t at = cut;
    damaged.LoadComponentData(3, File(), at);
    EXPECT_EQ(at, -1);
  }
}

// Saves through a held store write what saves without it write: slots
// appended, grown and rewritten in place, each loaded back inside the hold.
TEST_F(ComponentStoreTest, SavesThroughAWriteHoldWriteWhatUnheldSavesWrite) {
  const auto run = [&](bool held) {
    TTempFolder::Write(File(), U16(54321) + U16(0));
    host.infos[3].ComponentPosition = -1;
    std::optional<TComponentStoreWriteHold> hold;
    if (held) hold.emplace(File());
    TComponentData d(&host);
    Fill(d);
    for (int32_t round = 0; round < 4; ++round) {
      d.SetHyperlink(1, 100 + round);
      if (round == 2) d.AddComponent(3, ctSound);  // grows: a new slot
      if (round == 3) d.DeleteComponent(3);        // shrinks: in place
      if (round == 1) host.infos[3].ComponentPosition = -1;
      d.Save(3);
      TComponentData back(&host);
      EXPECT_TRUE(back.LoadElement(3));
      EXPECT_EQ(back.GetComponentHyperlink(1), 100 + round) << (held ? "held" : "unheld") << " round " << round;
    }
    return Bytes();
  };
  const std::string unheld = run(false), held = run(true);
  EXPECT_GT(unheld.size(), 100u);
  EXPECT_EQ(held, unheld);
  // A slot appended through another handle while the store is held is not
  // written over: the next slot goes after it.
  TComponentStoreWriteHold hold(File());
  const std::string before = Bytes(), other = U16(54321) + U16(4) + "abcd";
  TTempFolder::Write(File(), before + other);
  host.infos[3].ComponentPosition = -1;
  TComponentData d(&host);
  Fill(d);
  d.Save(3);
  EXPECT_EQ(Bytes().substr(before.size(), other.size()), other);
  EXPECT_EQ(int(host.infos[3].ComponentPosition), int(before.size() + other.size()));
  EXPECT_TRUE(box.Texts().empty());
}

// Payloads written by hand: header, then the given parameter block and entries.
std::string Payload(int32_t element, uint8_t count, const std::string& parameters, const std::string& entries) {
  std::string p(reinterpret_cast<const char*>(&element), 4);
  p += char(count);
  p += U16(static_cast<uint16_t>(parameters.size())) + parameters + entries;
  return U16(54321) + U16(static_cast<uint16_t>(p.size())) + p;
}
std::string Entry(uint8_t type, const std::string& record) {
  return std::string(1, char(type)) + U16(static_cast<uint16_t>(record.size())) + record;
}

TEST_F(ComponentStoreTest, LoaderMendsOlderAndDamagedData) {
  struct Case {
    const char* name;
    std::string slot;
    uint8_t count;
    bool modified;
    const char* message;  // start of the first message, "" for none
  };
  std::string full(39, '\0');
  full[23] = 1;
  const std::string text30(30, '\0'), text40(40, '\0');
  std::string many;
  for (int i = 0; i < 120; ++i) many += Entry(ctRect, std::string(27, '\0'));
  const Case cases[] = {
      {"short parameter block", Payload(3, 0, std::string(20, '\0'), ""), 0, true, ""},
      {"short text record", Payload(3, 1, full, Entry(ctText, text30)), 1, true, ""},
      {"long text record", Payload(3, 1, full, Entry(ctText, text40)), 0, true, "Component buffer size mismatch"},
      {"count over 100", Payload(3, 120, full, many), 100, true, "Component number overflow: 120"},
      {"other element", Payload(8, 0, full, ""), 0, true, "Element number mismatch in component data"},
      {"unknown type", Payload(3, 1, full, Entry(16, "")), 0, true, "Unregistered component type: 16"},
      {"long parameter block", Payload(3, 1, full + "xx", Entry(ctText, std::string(34, '\0'))), 1, true,
       "Element parameters size mismatch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box.Clear();
    TTempFolder::Write(File(), U16(54321) + U16(0) + c.slot);
    TComponentData d(&host);
    int32_t position = 4;
    d.LoadComponentData(3, File(), position);
    EXPECT_EQ(position, 4);
    EXPECT_EQ(d.ComponentNo, c.count);
    EXPECT_EQ(d.Modified, c.modified);
    if (*c.message) {
      ASSERT_FALSE(box.Texts().empty());
      EXPECT_EQ(box.Texts()[0].rfind(c.message, 0), 0u) << box.Texts()[0];
    } else {
      EXPECT_TRUE(box.Texts().empty());
    }
  }
  // The short parameter block leaves the data in pixels and the rest reset.
  TTempFolder::Write(File(), U16(54321) + U16(0) + Payload(3, 0, std::string(20, '\x05'), ""));
  TComponentData d(&host);
  int32_t position = 4;
  d.LoadComponentData(3, File(), position);
  EXPECT_EQ(int(d.Parameters.Scaled), 0);
  EXPECT_EQ(int(d.Parameters.ReadPointStart), 0);
  EXPECT_EQ(int(d.Parameters.Tasklist), 0x05050505);
  // The short text record keeps its creation values behind the stored bytes.
  TTempFolder::Write(File(), U16(54321) + U16(0) + Payload(3, 1, full, Entry(ctText, text30)));
  TComponentData t(&host);
  position = 4;
  t.LoadComponentData(3, File(), position);
  EXPECT_EQ(t.GetTransparent(1), 0);
  EXPECT_EQ(t.Slots[1].Record[30], 0);
  // The surplus of a long parameter block is skipped, not read as a component.
  TTempFolder::Write(File(), U16(54321) + U16(0) + Payload(3, 1, full + "xx", Entry(ctHTML, std::string(25, '\0'))));
  TComponentData h(&host);
  position = 4;
  h.LoadComponentData(3, File(), position);
  EXPECT_EQ(h.GetComponentType(1), ctHTML);
}

TEST_F(ComponentStoreTest, NoPositionGivesAnEmptyUnmodifiedSet) {
  TComponentData d(&host);
  d.Parameters.Category = 4;
  int32_t position = -1;
  d.LoadComponentData(3, File(), position);
  EXPECT_EQ(d.ComponentNo, 0);
  EXPECT_FALSE(d.Modified);
  EXPECT_EQ(int(d.Parameters.Category), 0);
  EXPECT_EQ(int(d.Parameters.Scaled), 1);
  EXPECT_FALSE(d.LoadElement(3));
}

TEST_F(ComponentStoreTest, FailedWriteKeepsTheSlotAndTheModifiedState) {
  TComponentData d(&host);
  Fill(d);
  d.Save(3);
  const TItemInfo saved = host.infos[3];
  d.SetHyperlink(1, 18);
  host.SetFolder(folder / "missing");  // the file cannot be opened now
  d.AddComponent(3, ctVideo);  // would have to append
  d.Save(3);
  EXPECT_TRUE(d.Modified);
  EXPECT_EQ(int(host.infos[3].ComponentPosition), int(saved.ComponentPosition));
  EXPECT_EQ(int(host.infos[3].ComponentSize), int(saved.ComponentSize));
  ASSERT_FALSE(box.Texts().empty());
  EXPECT_EQ(box.Texts()[0].rfind("Cannot save the component buffer to ", 0), 0u);
}

TEST_F(ComponentStoreTest, PayloadBeyondSixteenBitsIsRefused) {
  TComponentBuffer buffer(70000, 3);
  const std::string big(70000, 'x');
  buffer.Write(big.data(), big.size());
  int32_t position = -1;
  uint16_t slotSize = 0;
  EXPECT_FALSE(buffer.SaveToFile(File(), position, slotSize));
  EXPECT_EQ(position, -1);
  EXPECT_EQ(Bytes().size(), 4u);
  ASSERT_EQ(box.Texts().size(), 1u);
  EXPECT_NE(box.Texts()[0].find("exceeds the 65535 bytes"), std::string::npos);
  // Writing past the capacity is refused and the pointer stays.
  TComponentBuffer small(10, 3);
  small.Write("12345678", 8);
  EXPECT_THROW(small.Write("abc", 3), std::length_error);
  EXPECT_EQ(small.GetSize(), 8u);
}

}  // namespace
}  // namespace kv
