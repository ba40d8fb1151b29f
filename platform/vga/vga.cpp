#include "platform/vga/vga.h"

#include <algorithm>

#include "platform/core/machine.h"
#include "platform/vga/register_map.h"

namespace platform::vga {
namespace {

// 80x25 colour text (BIOS mode 03h), as the board's POST leaves it, so that the
// beam runs at a real rate from the first instant.
constexpr uint8_t kPowerOnMisc = 0x67;
constexpr uint8_t kPowerOnSeq[kSequencerRegs] = {0x03, 0x00, 0x03, 0x00, 0x02};
constexpr uint8_t kPowerOnCrtc[kCrtcRegs] = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00,
                                             0x4F, 0x0D, 0x0E, 0x00, 0x00, 0x00, 0x00, 0x9C, 0x8E,
                                             0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
constexpr uint8_t kPowerOnGc[kGraphicsRegs] = {0x00, 0x00, 0x00, 0x00, 0x00,
                                               0x10, 0x0E, 0x00, 0xFF};
constexpr uint8_t kPowerOnAttr[kAttributeRegs] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14,
                                                  0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,
                                                  0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00};

}  // namespace

Vga::Vga(Machine& machine, const AdapterProfile& profile) : machine_(machine), profile_(profile) {
  state_.plane_size = profile_.plane_size();
  state_.vram.assign(size_t{state_.plane_size} * 4, 0);
  PowerOn();
  machine_.ports().Map(kPortFirst, kPortLast, PortDevice{this, &Vga::PortRead, &Vga::PortWrite});
  machine_.memory().ConnectVideo(
      VideoMemoryPort{this, &Vga::MemRead, &Vga::MemWrite, &Vga::MemFill, &Vga::MemCopy});
  UpdateFastPaths();
  retrace_slot_ = machine_.scheduler().AddSource([this](Nanoseconds) { OnRetrace(); });
  timing_ = ComputeTiming(state_);
  anchor_time_ = machine_.now();
  anchor_dot_ = 0;
  ArmRetrace();
}

Vga::~Vga() {
  machine_.scheduler().Disarm(retrace_slot_);
  machine_.ports().Unmap(kPortFirst, kPortLast);
  machine_.memory().ConnectVideo(VideoMemoryPort{});
}

void Vga::PowerOn() {
  state_.misc_output = kPowerOnMisc;
  std::copy(std::begin(kPowerOnSeq), std::end(kPowerOnSeq), state_.seq.begin());
  std::copy(std::begin(kPowerOnCrtc), std::end(kPowerOnCrtc), state_.crtc.begin());
  std::copy(std::begin(kPowerOnGc), std::end(kPowerOnGc), state_.gc.begin());
  std::copy(std::begin(kPowerOnAttr), std::end(kPowerOnAttr), state_.attr.begin());
  state_.attr_index = kAttrPaletteSource;
  // The board has been scanning since it was switched on: the first frame
  // already shows the POST's start address and panning.
  LatchStartAndPanning();
  DecodeWindow();
  DecodeDataPath();
}

VgaState& Vga::state_for_test() {
  decode_pending_ = store_pending_ = true;
  ForgetStatus();       // the pokes may change what the status port answers
  ++state_.generation;  // the pokes may change the picture
  UpdateFastPaths();    // and how stores behave
  return state_;
}

const VgaState& Vga::picture() {
  if (!count_pending_) {
    count_pending_ = store_pending_ = true;
    UpdateFastPaths();  // the bus's direct store would not count
  }
  return state_;
}

void Vga::Refresh() {
  decode_pending_ = false;
  store_pending_ = count_pending_;
  DecodeWindow();
  DecodeDataPath();
  TimingMayHaveChanged();
}

void Vga::CatchUp() {
  if (count_pending_) {
    count_pending_ = false;
    store_pending_ = decode_pending_;
    ++state_.generation;
    UpdateFastPaths();
  }
  if (decode_pending_) Refresh();
}

bool Vga::ColorIo() const { return (state_.misc_output & kMiscColorIo) != 0; }

uint8_t Vga::PeekPlane(int plane, uint32_t offset) const {
  return state_.PlaneByte(plane & 3, offset);
}

void Vga::ClearMemory() {
  std::fill(state_.vram.begin(), state_.vram.end(), uint8_t{0});
  ++state_.generation;
}

void Vga::LoadPlane(int plane, uint32_t offset, std::span<const uint8_t> data) {
  const uint32_t mask = state_.plane_size - 1;
  for (size_t i = 0; i < data.size(); ++i) {
    state_.vram[((offset + i) & mask) * 4 + (plane & 3)] = data[i];
  }
  ++state_.generation;
}

uint8_t Vga::PortRead(void* self, uint16_t port) { return static_cast<Vga*>(self)->ReadPort(port); }

void Vga::PortWrite(void* self, uint16_t port, uint8_t value) {
  static_cast<Vga*>(self)->WritePort(port, value);
}

uint8_t Vga::ReadPort(uint16_t port) {
  if (decode_pending_) Refresh();
  // The CRTC and status ports answer only in the group Misc Output bit 0 selects.
  const uint16_t crtc_base = ColorIo() ? kPortColorCrtcIndex : kPortMonoCrtcIndex;
  const uint16_t status = ColorIo() ? kPortColorStatus1 : kPortMonoStatus1;
  if (port == crtc_base) return state_.crtc_index;
  if (port == crtc_base + 1) return ReadCrtc();
  if (port == status) {
    state_.attr_expect_data = false;
    return InputStatus1();
  }
  switch (port) {
    case kPortAttribute:
      return state_.attr_index;
    case kPortAttributeRead:
      return ReadAttribute();
    case kPortMiscWrite:
      // Input Status 0: no vertical interrupt pending, switch sense low.
      return 0x00;
    case kPortSeqIndex:
      return state_.seq_index;
    case kPortSeqData:
      return ReadSequencer();
    case kPortDacMask:
      return state_.dac_mask;
    case kPortDacReadIndex:
      return state_.dac_last_was_read ? 0x03 : 0x00;
    case kPortDacWriteIndex:
      return state_.dac_write_index;
    case kPortDacData:
      return ReadDacData();
    case kPortFeatureRead:
      return state_.feature_control;
    case kPortMiscRead:
      return state_.misc_output;
    case kPortGcIndex:
      return state_.gc_index;
    case kPortGcData:
      return ReadGraphics();
    default:
      return 0xFF;
  }
}

void Vga::WritePort(uint16_t port, uint8_t value) {
  if (decode_pending_) Refresh();
  if (port == kPortSeqData) {  // planar drawing sets the Map Mask per pixel
    WriteSequencer(value);
    return;
  }
  const uint16_t crtc_base = ColorIo() ? kPortColorCrtcIndex : kPortMonoCrtcIndex;
  const uint16_t status = ColorIo() ? kPortColorStatus1 : kPortMonoStatus1;
  if (port == crtc_base) {
    state_.crtc_index = value;
    return;
  }
  if (port == crtc_base + 1) {
    WriteCrtc(value);
    return;
  }
  if (port == status) {
    state_.feature_control = value;
    return;
  }
  switch (port) {
    case kPortAttribute:
      WriteAttribute(value);
      break;
    case kPortMiscWrite:
      state_.misc_output = value;
      DecodeWindow();
      TimingMayHaveChanged();
      break;
    case kPortSeqIndex:
      state_.seq_index = value;
      UpdateMapMaskRegister();
      break;
    case kPortSeqData:
      WriteSequencer(value);
      break;
    case kPortDacMask:
      state_.dac_mask = value;
      ++state_.dac_generation;
      ++state_.generation;
      break;
    case kPortDacReadIndex:
      SetDacReadIndex(value);
      break;
    case kPortDacWriteIndex:
      SetDacWriteIndex(value);
      break;
    case kPortDacData:
      WriteDacData(value);
      break;
    case kPortGcIndex:
      state_.gc_index = value;
      break;
    case kPortGcData:
      WriteGraphics(value);
      break;
    default:
      break;  // read-only or unused ports
  }
}

}  // namespace platform::vga
