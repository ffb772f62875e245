#pragma once
// The program's private window messages. Engine code posts them through this
// seam; the Qt side delivers them as posted events to the window that owns
// the handler, after the current event has finished. Tests record them.
#include <cstdint>

#include "foundation/seam.h"

namespace kv {

// Offsets above WM_USER, as the windows number them.
enum TUserMessage : uint32_t {
  UM_PlayComponent = 1,
  UM_RegisterSound = 2,
  UM_StartAutoplay = 3,
  UM_GoToElement = 5,
  UM_GetNewSlotFile = 6,
  UM_RegisterImage = 7,
  UM_GetSoundFile = 8,
  UM_GetImageFile = 9,
  UM_RepetitionFeedback = 0x0B,
  UM_ShowQuestionOfTheDay = 0x0D,
  UM_CheckDateChange = 0x0E,
  UM_StartUntranslateTimer = 0x0F,
  UM_RunScriptSlot = 0x10,
  UM_OpenRegistryLink = 0x12,
  UM_TransliterateComponent = 0x13,
  UM_Learn = 0x16,
  UM_DismissElement = 0x17,
  UM_LastChildRemoved = 0x18,
  UM_CollectionOpened = 0x19,
  UM_ActivateOleComponent = 0x1A,
  UM_ElementChanged = 0x1C,
  UM_ForgetLeech = 0x1F,
  UM_EditingMode = 0x20,
  UM_DeleteElement = 0x21,
  UM_GoToReadPoint = 0x23,
  UM_PostponeLeech = 0x24,
  UM_ShowLeechAlert = 0x26,
  UM_ShowRegistryMember = 0x27,
  UM_RefreshPlan = 0x2A,
  UM_OpenPlan = 0x2B,
  UM_ViewSource = 0x2C,
  UM_Filter = 0x2D,
  UM_RestoreFocus = 0x2E,
  UM_ContinueRepetitions = 0x2F,
  UM_SetModified = 0x30,
  UM_Done = 0x31,
  UM_ViewComponentFile = 0x33,
  UM_ExecuteRepetition = 0x34,
  UM_Back = 0x35,
  UM_Forward = 0x36,
  UM_ParentElement = 0x37,
  UM_OpenSlotFile = 0x38,
};

// The windows that own message handlers.
enum class TWindowId {
  MainWindow,
  ElementWindow,
  Contents,
  Browser,
  Statistics,
  ElementData,
  Planner,
};

class IMessageBus {
 public:
  virtual ~IMessageBus() = default;
  virtual void Post(TWindowId target, TUserMessage message, int64_t wParam, int64_t lParam) = 0;
  // Takes the messages of a kind still queued for a window out of the queue:
  // they never arrive. The number taken.
  virtual int Withdraw(TWindowId target, TUserMessage message) = 0;
};

// Without an installed bus (no windows) messages are dropped.
extern TSeam<IMessageBus> MessageBusSeam;

inline void PostUserMessage(TWindowId target, TUserMessage message, int64_t wParam = 0,
                            int64_t lParam = 0) {
  MessageBusSeam->Post(target, message, wParam, lParam);
}

inline int WithdrawUserMessages(TWindowId target, TUserMessage message) {
  return MessageBusSeam->Withdraw(target, message);
}

}  // namespace kv
