; The slideshow's part of each picture program on a slideshow disk
; (slideshow_disk.h): packed with the picture, unpacked to `base`, and
; called by the viewer (packed_viewer.asm) as a tune would be: init once
; before the first frame, frame after each frame shown (about 50 times a
; second on every C64). After a key, the fire button of either joystick or
; the given number of frames, it blanks the screen, loads the next picture
; program with the KERNAL's LOAD from the device the last one came from and
; starts it: with the fast loader (fast_loader_host.asm) where it can, else
; with the KERNAL's LOAD. The writer fills in the numbers, the names and
; where each program's first block is on the disk.
;
; Assembled with 64tass when the tool is built.

        .cpu "6502"

base            = $9600         ; free in the packed program's memory map
names_room      = 16            ; pictures a disk can name, 16 characters each

control_y       = $d011
control_x       = $d016
memory_setup    = $d018
cia1_port_a     = $dc00         ; keyboard columns, joystick 2
cia1_port_b     = $dc01         ; keyboard rows, joystick 1
cia1_ddr_a      = $dc02
cia1_ddr_b      = $dc03
cia2_port_a     = $dd00
sid_volume      = $d418
device          = $ba           ; the KERNAL's last device number
setmsg          = $ff90
setlfs          = $ffba
setnam          = $ffbd
load            = $ffd5

        .word base              ; where the writer's block goes
        .logical base
        jmp init                ; +0
        jmp frame               ; +3
this_picture    .byte 0         ; +6: 0-based, set for each program
pictures        .byte 1         ; +7
timed           .byte 0         ; +8: 1: the next also comes after show_frames
show_frames     .word 0         ; +9: frames shown before the next
start   jmp 0                   ; +11: the programs' start (their SYS address) at +12
lengths .fill names_room, 0     ; +14: the names' lengths
tracks  .fill names_room, 0     ; +30: each program's first block (0: not known)
sectors .fill names_room, 0     ; +46
        .align $100
names   .fill names_room * 16, 0        ; a page: the names, 16 bytes each

init
        lda show_frames
        sta left
        lda show_frames+1
        sta left+1
        lda #0
        sta released
        rts

frame
        lda #$ff                ; port A out, port B in
        sta cia1_ddr_a
        lda #0
        sta cia1_ddr_b
        lda #$ff                ; no column low: only joystick 2 pulls port A
        sta cia1_port_a
        lda cia1_port_a
        and #$10
        beq pressed
        lda #0                  ; every column low: a key shows on port B,
        sta cia1_port_a         ; as does joystick 1
        lda cia1_port_b
        cmp #$ff
        bne pressed
        sta released            ; $ff: all up since the picture came
        lda timed
        beq done                ; until a key
        lda left                ; left = 0: time for the next
        bne +
        lda left+1
        beq next
        dec left+1
+       dec left
done    rts
pressed
        lda released            ; held from the last picture: wait for it to go up
        bne next
        rts

; The next program, loaded and started; its unpacker puts this part here
; again, with its own number. A program that does not load is passed over.
next
        sei
        ldx #$ff
        txs
        lda #$0b                ; display off: the border colour, no bad lines
        sta control_y
        lda #$c8
        sta control_x
        lda #$15
        sta memory_setup
        lda #$03                ; the VIC-II's first bank, as the KERNAL has it
        sta cia2_port_a
        lda #0
        sta sid_volume
        ldx this_picture
load_next
        inx
        txa
        cmp pictures
        bcc +
        ldx #0
+       stx loading
        lda #0                  ; no messages
        jsr setmsg
        ldx device
        cpx #8
        bcs +
        ldx #8
+       stx the_device
        ldx loading
        jsr fast_load
        bcc started
        lda #1                  ; file 1, secondary address 1: to the file's own address
        ldx the_device
        ldy #1
        jsr setlfs
        ldx loading
        lda lengths,x
        sta name_length
        txa                     ; X/Y: names + 16 * number
        asl a
        asl a
        asl a
        asl a
        tax
        ldy #>names
        lda name_length
        jsr setnam
        lda #0
        jsr load
        bcc started
        ldx loading
        jmp load_next
started jmp start

left            .word 0
released        .byte 0
loading         .byte 0
name_length     .byte 0
the_device      .byte 8

        .include "fast_loader_host.asm"
        .endlogical
