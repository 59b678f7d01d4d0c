/* Type names (_ZTS*) in an output section of their own after .rodata: the
   start never reads them, and among the strings it does read they kept every
   page of .rodata resident. */
SECTIONS
{
  .rodata.typenames : { *(.rodata._ZTS*) }
}
INSERT AFTER .rodata;
