// The program's side of the page (web.cpp's extern "C" functions): thin calls
// into page.js's UnchainedPage, which owns the canvas, the event queue and
// window.unchained.
mergeInto(LibraryManager.library, {
  unchained_page_sleep: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      UnchainedPage.sleep(ms, wakeUp);
    });
  },
  unchained_page_query: function() {
    return allocateUTF8(window.location.search || '');
  },
  unchained_page_take_event: function(code, codeSize, values) {
    var e = UnchainedPage.takeEvent();
    if (!e) return 0;
    stringToUTF8(e.code || '', code, codeSize);
    for (var i = 0; i < 4; i++) HEAP32[(values >> 2) + i] = e.values[i] || 0;
    return e.kind;
  },
  unchained_page_frame_due: function() {
    return UnchainedPage.frameDue() ? 1 : 0;
  },
  unchained_page_present: function(rgba, width, height, mode) {
    UnchainedPage.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                          UTF8ToString(mode));
  },
  unchained_page_state: function(waiting, virtualMs) {
    UnchainedPage.state(waiting != 0, virtualMs);
  },
  unchained_page_capture: function(name, rgba, width, height) {
    UnchainedPage.capture(UTF8ToString(name),
                          HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
  },
  unchained_page_picture: function(rgba, width, height) {
    UnchainedPage.keepPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
  },
  unchained_page_ended: function(code) {
    UnchainedPage.ended(code);
  },
});
