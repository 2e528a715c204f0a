// Token names of the resource test's data block; a header the code can include too.
#pragma once
#define SECTION 0x1001
#define FIELD 0x3203
#define BEGINBLOCK 0x0001
#define ENDBLOCK 0x0002
