#!/usr/bin/env python3
# Lays the game's icon files side by side, each enlarged to 256 px (nearest neighbour) on a light
# and a dark ground, so the 16 px one can be seen:
#   build/app/bowlful_make_icons /tmp/icons bowlful
#   python3 tools/icon_sheet.py docs/icon.png /tmp/icons/{16x16,48x48,256x256}/apps/bowlful.png
import zlib, struct, sys
def read(path):
    d=open(path,'rb').read(); i=8; idat=b''; w=h=0
    while i<len(d):
        n,t=struct.unpack('>I4s',d[i:i+8]); c=d[i+8:i+8+n]; i+=12+n
        if t==b'IHDR': w,h,bd,ct=struct.unpack('>IIBB',c[:10]); assert bd==8 and ct==6, (bd,ct)
        elif t==b'IDAT': idat+=c
    raw=zlib.decompress(idat); bpp=4; stride=w*4; rows=[]; prev=bytearray(stride); p=0
    for y in range(h):
        f=raw[p]; line=bytearray(raw[p+1:p+1+stride]); p+=1+stride
        for x in range(stride):
            a=line[x-bpp] if x>=bpp else 0; b=prev[x]; c=prev[x-bpp] if x>=bpp else 0
            if f==1: line[x]=(line[x]+a)&255
            elif f==2: line[x]=(line[x]+b)&255
            elif f==3: line[x]=(line[x]+(a+b)//2)&255
            elif f==4:
                pa=abs(b-c); pb=abs(a-c); pc=abs(a+b-2*c)
                pr=a if pa<=pb and pa<=pc else (b if pb<=pc else c); line[x]=(line[x]+pr)&255
        rows.append(line); prev=line
    return w,h,rows
def write(path,w,h,pix):
    raw=b''.join(b'\0'+bytes(r) for r in pix)
    chunk=lambda t,c: struct.pack('>I',len(c))+t+c+struct.pack('>I',zlib.crc32(t+c)&0xffffffff)
    open(path,'wb').write(b'\x89PNG\r\n\x1a\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',w,h,8,2,0,0,0))+chunk(b'IDAT',zlib.compress(raw,9))+chunk(b'IEND',b''))
out=sys.argv[1]; files=sys.argv[2:]; cell=256; pad=16
W=len(files)*(cell+pad)+pad; H=2*(cell+pad)+pad
grounds=[(236,236,236),(40,40,40)]
pix=[bytearray(W*3) for _ in range(H)]
for y in range(H):
    g=grounds[0] if y < H//2 else grounds[1]
    for x in range(W): pix[y][3*x:3*x+3]=bytes(g)
for i,f in enumerate(files):
    w,h,rows=read(f); k=cell//w
    for gi,g in enumerate(grounds):
        ox=pad+i*(cell+pad); oy=pad+gi*(cell+pad)
        for y in range(cell):
            src=rows[y*h//cell]
            for x in range(cell):
                sx=x*w//cell; r,gg,b,a=src[4*sx:4*sx+4]
                pix[oy+y][3*(ox+x):3*(ox+x)+3]=bytes(int((c*a+gc*(255-a))/255) for c,gc in zip((r,gg,b),g))
write(out,W,H,pix)
