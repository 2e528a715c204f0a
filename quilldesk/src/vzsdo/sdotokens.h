/* Words of the dialog-definition resources: shared by the definition reader and the
   resource scripts that spell definitions in assembler form, so only #define lines. */
#ifndef VZSDO_SDOTOKENS_H
#define VZSDO_SDOTOKENS_H

/* Reserved words */
#define SD_END 0x0000
#define SD_BEGIN 0x0001
#define SD_ENDBLOCK 0x0002
#define SD_THEN 0x0003
#define SD_ELSE 0x0004

/* Section tokens */
#define SD_REFERENCES 0x1001
#define SD_DATA 0x1002
#define SD_VERIFICATION 0x1004
#define SD_DLGDATALINK 0x1006
#define SD_SOFTCONTROL 0x1007
#define SD_NOTIFICATION 0x1008

/* Statement tokens */
#define SD_SRVERSION 0x2001
#define SD_SRSTYLE 0x2002
#define SD_NOTIF 0x2301
#define SD_COND 0x3001
#define SD_EXTENSION 0x3002
#define SD_REACTION 0x3102
#define SD_MSGBOX 0x3103
#define SD_MSGBEEP 0x3104
#define SD_SOFTDLG 0x3201
#define SD_DLGRES 0x3202
#define SD_FIELD 0x3203
#define SD_DATALINK 0x3204
#define SD_PLAINCTRL 0x3206
#define SD_GROUPCTRL 0x3207
#define SD_SUBCTRL 0x3208
#define SD_PROPSHEET 0x3209
#define SD_PARAM 0x320A
#define SD_DLGHELP 0x320B

/* Native value types of a FIELD */
#define SD_INT16 1
#define SD_INT32 2
#define SD_TEXT 3
#define SD_BOOL 4
#define SD_MONTHANDDAY 5
#define SD_TIME 6
#define SD_RECORDSET 7

/* Control kinds of PLAINCTRL and GROUPCTRL */
#define SD_ICONBUTTON 0x4001
#define SD_LISTVIEW 0x4003
#define SD_EDIT 0x4004
#define SD_COMBOBOX 0x4006
#define SD_GROUP 0x4071
#define SD_RADIOGROUP 0x4072
#define SD_ITEMPICKER 0x4076
#define SD_ITEMEDITOR 0x4077
#define SD_EDITUPDOWN 0x4078
#define SD_APPFILECOMBO 0x4079

/* Soft notification codes of NOTIF */
#define SD_N_INIT 1025
#define SD_N_SUBENABLED 1026
#define SD_N_SUBDISABLED 1027
#define SD_N_CLICK 1028
#define SD_N_CHECKED 1029
#define SD_N_UNCHECKED 1030
#define SD_N_ITEMSTATE 1031
#define SD_N_GETDISPINFO 1032
#define SD_N_COLUMNCLICK 1033
#define SD_N_DBLCLICK 1034
#define SD_N_SETFOCUS 1035
#define SD_N_KILLFOCUS 1036
#define SD_N_CHANGED 1037
#define SD_N_MORELIST 1038

/* Reaction codes of REACTION */
#define SD_R_ENABLE 1125
#define SD_R_DISABLE 1126
#define SD_R_SETTEXT 1127
#define SD_R_SETFOCUS 1129

#endif
