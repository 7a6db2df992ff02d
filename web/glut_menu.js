// glut_menu.js - what the demonstrator needs from GLUT in the browser beyond emscripten's own
// library: pop-up menus (glutCreateMenu, glutAddMenuEntry, glutAttachMenu) as an HTML list, and
// motion callbacks that get the pointer's current position (emscripten's pass the previous one,
// which makes a point just placed count as picked and drops the next click).
//
// The mouse handlers that glutInit installs are wrapped before it runs: a press of the button a
// menu is attached to opens the menu and never reaches the program, and while a menu is open
// every press and release belongs to it, as with a desktop GLUT.

mergeInto(LibraryManager.library, {
  $GlutMenu__deps: ['$GLUT', '$Browser'],
  $GlutMenu__postset: 'GlutMenu.install();',
  $GlutMenu: {
    menus: [],       // menus[id - 1] = {func, entries: [{label, value}]}
    current: 0,      // id of the menu that entries are added to and that gets attached
    attached: {},    // DOM button number -> menu id
    popup: null,     // the open menu's element
    swallowed: 0,    // buttons whose press went to the menu: their release goes there too

    install: function() {
      var glutDown = GLUT.onMouseButtonDown;
      var glutUp = GLUT.onMouseButtonUp;
      GLUT.onMouseButtonDown = function(event) {
        if (!GlutMenu.onDown(event)) glutDown(event);
      };
      GLUT.onMouseButtonUp = function(event) {
        if (!GlutMenu.onUp(event)) glutUp(event);
      };
      GLUT.onMousemove = function(event) {
        var lastX = Browser.mouseX;
        var lastY = Browser.mouseY;
        Browser.calculateMouseEvent(event);
        var x = Browser.mouseX;
        var y = Browser.mouseY;
        // The open menu holds the pointer; the position is still followed, so that the first
        // move after the menu closes is told apart from the last one before it opened.
        if (GlutMenu.popup || (x == lastX && y == lastY)) return;
        if (GLUT.buttons == 0 && event.target == Module['canvas'] && GLUT.passiveMotionFunc) {
          event.preventDefault();
          GLUT.saveModifiers(event);
          {{{ makeDynCall('vii', 'GLUT.passiveMotionFunc') }}}(x, y);
        } else if (GLUT.buttons != 0 && GLUT.motionFunc) {
          event.preventDefault();
          GLUT.saveModifiers(event);
          {{{ makeDynCall('vii', 'GLUT.motionFunc') }}}(x, y);
        }
      };
    },

    // True when the press belongs to a menu (and must not reach the program).
    onDown: function(event) {
      var bit = 1 << event.button;
      if (GlutMenu.popup) {
        GlutMenu.swallowed |= bit;
        event.preventDefault();
        if (!GlutMenu.popup.contains(event.target)) GlutMenu.close();
        return true;
      }
      var id = GlutMenu.attached[event.button];
      if (id && event.target == Module['canvas']) {
        GlutMenu.swallowed |= bit;
        event.preventDefault();
        GlutMenu.open(id, event);
        return true;
      }
      return false;
    },

    // True when the release belongs to a menu. A release on an entry chooses it.
    onUp: function(event) {
      var bit = 1 << event.button;
      if (GlutMenu.popup) {
        GlutMenu.swallowed &= ~bit;
        event.preventDefault();
        var entry = event.target.closest ? event.target.closest('.glut-menu-entry') : null;
        if (entry && GlutMenu.popup.contains(entry)) GlutMenu.choose(entry);
        return true;
      }
      if (GlutMenu.swallowed & bit) {
        GlutMenu.swallowed &= ~bit;
        event.preventDefault();
        return true;
      }
      return false;
    },

    // Opens the menu with its top-left corner just beside the pointer, so that releasing the
    // button where it was pressed chooses nothing, moved as needed to stay in the window.
    open: function(id, event) {
      var menu = GlutMenu.menus[id - 1];
      var popup = document.createElement('div');
      popup.className = 'glut-menu';
      popup.setAttribute('role', 'menu');
      popup.style.position = 'absolute';
      popup.style.zIndex = '10';
      for (var i = 0; i < menu.entries.length; ++i) {
        var item = document.createElement('div');
        item.className = 'glut-menu-entry';
        item.setAttribute('role', 'menuitem');
        item.textContent = menu.entries[i].label;
        item.dataset.index = String(i);
        popup.appendChild(item);
      }
      popup.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      popup.menuId = id;
      document.body.appendChild(popup);
      var left = event.pageX + 2;
      var top = event.pageY + 2;
      var maxLeft = window.scrollX + document.documentElement.clientWidth - popup.offsetWidth;
      var maxTop = window.scrollY + document.documentElement.clientHeight - popup.offsetHeight;
      popup.style.left = Math.max(window.scrollX, Math.min(left, maxLeft)) + 'px';
      popup.style.top = Math.max(window.scrollY, Math.min(top, maxTop)) + 'px';
      GlutMenu.popup = popup;
      window.addEventListener('keydown', GlutMenu.onKey, true);
    },

    onKey: function(event) {
      if (event.key == 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        GlutMenu.close();
      }
    },

    close: function() {
      if (!GlutMenu.popup) return;
      GlutMenu.popup.remove();
      GlutMenu.popup = null;
      window.removeEventListener('keydown', GlutMenu.onKey, true);
    },

    choose: function(item) {
      var menu = GlutMenu.menus[GlutMenu.popup.menuId - 1];
      var value = menu.entries[Number(item.dataset.index)].value;
      GlutMenu.close();
      {{{ makeDynCall('vi', 'menu.func') }}}(value);
    },
  },

  glutCreateMenu__deps: ['$GlutMenu'],
  glutCreateMenu__sig: 'ii',
  glutCreateMenu: function(func) {
    GlutMenu.menus.push({func: func, entries: []});
    GlutMenu.current = GlutMenu.menus.length;
    return GlutMenu.current;
  },

  glutAddMenuEntry__deps: ['$GlutMenu'],
  glutAddMenuEntry__sig: 'vii',
  glutAddMenuEntry: function(label, value) {
    if (!GlutMenu.current) return;
    GlutMenu.menus[GlutMenu.current - 1].entries.push({label: UTF8ToString(label), value: value});
  },

  // GLUT numbers the buttons 0 left, 1 middle, 2 right, as the DOM does.
  glutAttachMenu__deps: ['$GlutMenu'],
  glutAttachMenu__sig: 'vi',
  glutAttachMenu: function(button) {
    if (GlutMenu.current) GlutMenu.attached[button] = GlutMenu.current;
  },
});
