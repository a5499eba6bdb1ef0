/* com.ld - lays out a flat .COM: one 64 KiB segment, loaded at offset 100h of
 * the program segment prefix. Resident part first, start-up part at the end
 * with the screen buffers and the calculator's stack laid over it, and the
 * start-up stack above everything. Any section not named here stops the link
 * (--orphan-handling=error): a static constructor, exception tables, ... */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

StartupStackSize = 0x2000;

SECTIONS
{
  . = 0x100;
  __resident_start = .;

  .text : {
    KEEP(*(.text.entry))
    *(.text .text.*)
    __text_end = .;
  }
  .rodata : { *(.rodata .rodata.*) }
  .data : { *(.data .data.*) }
  /* Zeroed by the start-up code; part of the file so that the start-up part
   * after it keeps its place. */
  .bss : {
    . = ALIGN(2);
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(2);
    __bss_end = .;
  }

  /* Needed by the start-up run alone; given back to DOS by a resident program. */
  .startup : ALIGN(16) {
    __startup_start = .;
    /* What start-up runs once vector 16h holds the hook: first, under the
     * screen buffers and clear of the calculator's stack (dos_stack.py). */
    *(.startup.tail .startup.tail.*)
    __startup_tail_end = .;
    KEEP(*(.startup.entry))
    *(.startup.text .startup.text.*)
    *(.startup.rodata .startup.rodata.*)
    *(.startup.data .startup.data.*)
    __startup_end = .;
  }

  /* Resident, but unused until the start-up run has ended: not loaded, not
   * zeroed, laid over the start-up part. The calculator's stack comes after
   * the screen buffers and clear of the start-up code that runs once the hook
   * is in vector 16h (dos_stack.py checks it): a keyboard request that arrives
   * then (another program's interrupt handler asking for the shift state,
   * say) switches to it. */
  .overlay __startup_start (NOLOAD) : {
    *(.noinit)
    __help_screen_start = .;
    *(.noinit.help)
    __help_screen_end = .;
  }
  /* The engine's scratch storage, dead while the help page is up, shares the
   * help page's copy of the calculator's window (dos_stack.py checks that the
   * help page's code uses none of it). */
  .scratch __help_screen_start (NOLOAD) : {
    *(.noinit.scratch)
    __scratch_end = .;
  }
  .hook_stack MAX(MAX(__help_screen_end, __scratch_end), __startup_tail_end) (NOLOAD) : {
    *(.noinit.HookStack)
    *(.noinit.*)
  }
  /* Rounded up outside the section: a program without the hook has an empty
   * one, which may then lie inside the start-up part. */
  __overlay_end = ALIGN(., 16);
  __resident_end = __overlay_end;

  .startup_stack ALIGN(MAX(__startup_end, __overlay_end), 16) (NOLOAD) : {
    . += StartupStackSize;
    __startup_stack_top = .;
  }

  __bss_words = (__bss_end - __bss_start) / 2;
  __startup_stack_paragraphs = (__startup_stack_top + 15) / 16;
  __resident_paragraphs = (__resident_end + 15) / 16;

  /* Nothing runs constructors or destructors of globals: any such table
   * stops the link (see the ASSERT below), however little of it is used. */
  .constructors 0 (INFO) : {
    KEEP(*(.preinit_array .init_array .init_array.* .ctors .ctors.*))
    KEEP(*(.fini_array .fini_array.* .dtors .dtors.*))
  }

  /* Made by the linker for dynamic linking; must stay empty in a flat image. */
  .got 0 (INFO) : { *(.got) *(.got.plt) *(.igot.plt) }
  .plt 0 (INFO) : { *(.plt) *(.iplt) }
  .rel 0 (INFO) : { *(.rel.*) }

  /DISCARD/ : {
    *(.comment)
    *(.note.GNU-stack)
    *(.note.gnu.property)
  }
}

ASSERT(SIZEOF(.constructors) == 0,
       "a global needs a constructor or destructor at run time, and nothing would run it")
ASSERT(SIZEOF(.got) == 0 && SIZEOF(.plt) == 0 && SIZEOF(.rel) == 0,
       "the image needs dynamic relocations (code built with -fpic?)")
ASSERT(__startup_stack_top <= 0xFFF0, "the program does not fit in one 64 KiB segment")
